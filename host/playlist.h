// playlist.h: the songs a run plays, from the paths given: files as they
// are, folders as every audio file in them and in their subfolders, in
// natural order ("track 2" before "track 10"), optionally shuffled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The extensions (lower case, with the dot) by which a folder's songs are
// found; the list ends with a null pointer.
extern const char* const kSongExtensions[];

// True when a comes before b in natural order: runs of digits compare by
// their value, letters without regard to case, '/' before everything so a
// folder's files stay together.
bool NaturalLess(const std::string& a, const std::string& b);

// The songs named by `paths`. A folder without audio files (or one that
// cannot be read) is left out with a warning when other paths remain; false
// with a one-line reason when nothing is left.
bool ExpandPlaylist(const std::vector<std::string>& paths, std::vector<std::string>& songs, std::string& error);

// Puts the songs in a random order from `seed`.
void ShufflePlaylist(std::vector<std::string>& songs, std::uint64_t seed);
