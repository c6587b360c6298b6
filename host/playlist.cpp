// playlist.cpp: files and folders into the list of songs (see playlist.h).
#include "playlist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>

#include "report.h"

const char* const kSongExtensions[] = {".wav", ".flac", ".ogg", ".oga", ".opus", ".mp3", ".m4a",
                                       ".aac", ".aif", ".aiff", ".wma", ".mka", ".caf", ".au",
                                       ".w64", ".alac", ".xm",  ".mod",  ".it",  ".s3m", nullptr};

namespace {

bool IsAudioName(const std::string& name) {
    // Only the last dot counts, so "live.2.MP3" is judged by ".MP3" alone.
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* const* e = kSongExtensions; *e; ++e)
        if (ext == *e) return true;
    return false;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The audio files under `folder`, in natural order; false with a reason.
bool ReadFolder(const std::string& folder, std::vector<std::string>& found, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    // increment sets ec anew, so an entry whose type cannot be read is merely not added, while a
    // failed step ends the walk and costs the whole folder, songs already found included.
    for (; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsAudioName(it->path().filename().string())) found.push_back(it->path().string());
    if (ec) {
        error = "cannot read the folder " + folder + ": " + ec.message();
        return false;
    }
    if (found.empty()) {
        error = "the folder " + folder + " holds no audio files";
        return false;
    }
    std::sort(found.begin(), found.end(), NaturalLess);
    return true;
}

}  // namespace

// Walks both strings together, taking a run of digits as one step. "track 2" and "track 10" match
// up to the digits, then one digit against two puts "track 2" first.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (Digit(a[i]) && Digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && Digit(a[ei])) ++ei;
            while (ej < b.size() && Digit(b[ej])) ++ej;
            // The last digit is kept, so "000" counts as "0" and not as an empty run.
            std::size_t zi = i, zj = j;  // past leading zeros
            while (zi + 1 < ei && a[zi] == '0') ++zi;
            while (zj + 1 < ej && b[zj] == '0') ++zj;
            // Without leading zeros the longer run is the larger number. Nothing is converted, so
            // no run of digits can overflow.
            if (ei - zi != ej - zj) return ei - zi < ej - zj;
            for (std::size_t k = 0; k < ei - zi; ++k)
                if (a[zi + k] != b[zj + k]) return a[zi + k] < b[zj + k];
            i = ei;
            j = ej;
            continue;
        }
        // -1 lies below every tolower result, so "a/z" comes before "a b" although a space is
        // lower than '/' in ASCII.
        const int ca = a[i] == '/' ? -1 : std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = b[j] == '/' ? -1 : std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    return a < b;  // equal but for case or zeros: any fixed order
}

bool ExpandPlaylist(const std::vector<std::string>& paths, std::vector<std::string>& songs, std::string& error) {
    songs.clear();
    std::string lasterror;
    for (const std::string& path : paths) {
        std::error_code ec;
        // A path that is missing or cannot be examined is no directory either, so it goes in as a
        // song without a check here.
        if (!std::filesystem::is_directory(path, ec)) {
            songs.push_back(path);
            continue;
        }
        std::vector<std::string> found;
        if (!ReadFolder(path, found, lasterror)) {
            // A lone folder's reason is returned in error below, so a warning here would give it
            // twice.
            if (paths.size() > 1) Warn("%s; skipping it", lasterror.c_str());
            continue;
        }
        songs.insert(songs.end(), found.begin(), found.end());
    }
    if (songs.empty() && !paths.empty()) {
        error = paths.size() > 1 ? "nothing to play: none of the folders given holds audio files" : lasterror;
        return false;
    }
    return true;
}

// One seed gives one order for the same list, but std::shuffle may use the generator differently
// in another standard library.
void ShufflePlaylist(std::vector<std::string>& songs, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::shuffle(songs.begin(), songs.end(), random);
}
