// Tests of Winamp's keys below the window: the key-to-action table and the
// player's state machine (stepping through the playlist, play, pause, stop,
// seeking and the volume, the end of a song and of the playlist).
#include <gtest/gtest.h>

#include "player.h"

namespace {

// The codes are Windows virtual-key codes, not characters: a letter key has the code of its
// capital, and 0x25 to 0x28 are the left, up, right and down arrows. That is why 'Z' steps back
// while the lower-case 'z', which as a virtual-key code is another key altogether, must give None,
// as must Escape (0x1B).
TEST(HostPlayer, KeysMapToWinampsActions) {
    struct Case {
        unsigned vk;
        PlayerAction action;
    } cases[] = {
        {'Z', PlayerAction::Previous}, {'X', PlayerAction::Play},       {'C', PlayerAction::Pause},
        {'V', PlayerAction::Stop},     {'B', PlayerAction::Next},       {0x25, PlayerAction::SeekBack},
        {0x27, PlayerAction::SeekAhead}, {0x26, PlayerAction::VolumeUp}, {0x28, PlayerAction::VolumeDown},
        {'A', PlayerAction::None},     {0x1B, PlayerAction::None},      {'z', PlayerAction::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ActionOfKey(c.vk), c.action) << c.vk;
}

TEST(HostPlayer, StepsWrapAroundThePlaylistAndStartTheSong) {
    // The state starts on song 0, paused at 7 s, so that the jump to the last song, the rewind to
    // 0 and the change to Playing can each be seen after a single key.
    PlayerState p;
    p.songs = 3;
    p.positionUs = 7000000;
    p.state = PlayState::Paused;
    PlayerStep step = ApplyAction(p, PlayerAction::Previous, 0);
    EXPECT_TRUE(step.load);
    EXPECT_EQ(p.song, 2u) << "z on the first song plays the last";
    EXPECT_EQ(p.positionUs, 0u);
    EXPECT_EQ(p.state, PlayState::Playing);
    // Of three songs, the index goes 0 to 2 on the step back, then 2 to 0 and 0 to 1 on the two
    // steps ahead.
    EXPECT_TRUE(ApplyAction(p, PlayerAction::Next, 0).load);
    EXPECT_EQ(p.song, 0u) << "b on the last song plays the first";
    ApplyAction(p, PlayerAction::Next, 0);
    EXPECT_EQ(p.song, 1u);
}

TEST(HostPlayer, PlayPauseStopAndSeeking) {
    // One state runs through the whole test against a song of 60 s, so each expectation depends on
    // the keys before it. The first Pause gives Paused, which holds only because a fresh
    // PlayerState is already playing.
    PlayerState p;
    p.positionUs = 12000000;
    EXPECT_FALSE(ApplyAction(p, PlayerAction::Pause, 60000000).seek);
    EXPECT_EQ(p.state, PlayState::Paused);
    ApplyAction(p, PlayerAction::Play, 60000000);
    EXPECT_EQ(p.state, PlayState::Playing) << "x resumes a paused song where it was";
    EXPECT_EQ(p.positionUs, 12000000u);
    ApplyAction(p, PlayerAction::Pause, 60000000);
    ApplyAction(p, PlayerAction::Pause, 60000000);
    EXPECT_EQ(p.state, PlayState::Playing) << "c toggles";
    // A seek moves 5 s: 12 s back to 7 s here, then two steps ahead through 12 s to 17 s.
    EXPECT_TRUE(ApplyAction(p, PlayerAction::SeekBack, 60000000).seek);
    EXPECT_EQ(p.positionUs, 7000000u);
    ApplyAction(p, PlayerAction::SeekAhead, 60000000);
    ApplyAction(p, PlayerAction::SeekAhead, 60000000);
    EXPECT_EQ(p.positionUs, 17000000u);
    // From 3 s a step of 5 s would land at -2 s, so the position has to be clamped to 0.
    p.positionUs = 3000000;
    ApplyAction(p, PlayerAction::SeekBack, 60000000);
    EXPECT_EQ(p.positionUs, 0u) << "not before the start";
    p.positionUs = 12000000;
    // Play depends on the state: from Paused it kept the position at 12 s, but while playing it
    // rewinds and must report a seek so that the caller moves the audio too.
    EXPECT_TRUE(ApplyAction(p, PlayerAction::Play, 60000000).seek);
    EXPECT_EQ(p.positionUs, 0u) << "x while playing starts the song again";
    p.positionUs = 9000000;
    EXPECT_TRUE(ApplyAction(p, PlayerAction::Stop, 60000000).seek);
    EXPECT_EQ(p.state, PlayState::Stopped);
    EXPECT_EQ(p.positionUs, 0u);
    EXPECT_FALSE(ApplyAction(p, PlayerAction::SeekAhead, 60000000).seek) << "no seeking while stopped";
    ApplyAction(p, PlayerAction::Pause, 60000000);
    EXPECT_EQ(p.state, PlayState::Stopped) << "nothing to pause";
    ApplyAction(p, PlayerAction::Play, 60000000);
    EXPECT_EQ(p.state, PlayState::Playing);
}

TEST(HostPlayer, VolumeStaysWithinItsRange) {
    PlayerState p;
    // One step up must leave the volume at exactly 100, the top of the range, which the count of
    // steps down then starts from.
    ApplyAction(p, PlayerAction::VolumeUp, 0);
    EXPECT_EQ(p.volume, 100);
    for (int i = 0; i < 3; ++i) ApplyAction(p, PlayerAction::VolumeDown, 0);
    EXPECT_EQ(p.volume, 100 - 3 * kVolumeStep);
    // With the three steps before, this makes 43 steps down, enough to pass 0 for a kVolumeStep of
    // 3 or more, so the last ones test the lower limit.
    for (int i = 0; i < 40; ++i) ApplyAction(p, PlayerAction::VolumeDown, 0);
    EXPECT_EQ(p.volume, 0);
}

TEST(HostPlayer, SongEndsGoOnToTheNextAndTheLastEndsThePlaylist) {
    PlayerState p;
    p.songs = 2;
    EXPECT_TRUE(SongEnded(p).load);
    EXPECT_EQ(p.song, 1u);
    EXPECT_FALSE(p.ended);
    // 58 s plus a step of 5 s is 63 s, past the 60 s length. Seeking over the end counts as the
    // song ending, and as song 1 is the last of two, nothing is loaded.
    p.positionUs = 58000000;
    PlayerStep step = ApplyAction(p, PlayerAction::SeekAhead, 60000000);
    EXPECT_FALSE(step.load);
    EXPECT_TRUE(p.ended) << "seeking past the end of the last song ends the playlist";
    // Next would otherwise wrap from the last song to the first; once ended is set it must not.
    EXPECT_FALSE(ApplyAction(p, PlayerAction::Next, 0).load) << "nothing plays after the end";
}

// What the window's on-screen display says after a key.
TEST(HostPlayer, KeysAreToldOnScreen) {
    PlayerState p;
    // 83.5 s is shown as 1:23, so fractions of a second are dropped rather than rounded.
    p.positionUs = 83500000;
    p.volume = 85;
    struct Case {
        PlayerAction action;
        PlayState state;
        // The song's length; with 0 the notice shows the position alone. 225 s reads 3:45, and
        // 4000 s gains an hours field, 1:06:40.
        std::uint64_t songUs;
        const char* says;
    } cases[] = {
        {PlayerAction::Pause, PlayState::Paused, 0, "Paused"},
        {PlayerAction::Pause, PlayState::Playing, 0, "Playing"},
        {PlayerAction::Stop, PlayState::Stopped, 0, "Stopped"},
        {PlayerAction::VolumeDown, PlayState::Playing, 0, "Volume 85%"},
        {PlayerAction::SeekAhead, PlayState::Playing, 225000000, "1:23 / 3:45"},
        {PlayerAction::SeekBack, PlayState::Playing, 0, "1:23"},
        {PlayerAction::SeekAhead, PlayState::Playing, 4000000000, "1:23 / 1:06:40"},
        {PlayerAction::Next, PlayState::Playing, 0, ""},
        {PlayerAction::None, PlayState::Playing, 0, ""},
    };
    for (const Case& c : cases) {
        // The notice describes the state after the key has acted, so Pause reads "Playing" when it
        // has just resumed. The state is set by hand here, without ApplyAction.
        p.state = c.state;
        EXPECT_EQ(ActionNotice(c.action, p, c.songUs), c.says) << ActionName(c.action);
    }
}

TEST(HostPlayer, RepeatingStartsTheListAgain) {
    PlayerState p;
    p.songs = 2;
    p.song = 1;
    // The same end of the last song that sets ended without repeat now wraps to song 0 and asks
    // for a load.
    p.repeat = true;
    PlayerStep step = SongEnded(p);
    EXPECT_TRUE(step.load);
    EXPECT_EQ(p.song, 0u) << "after the last song the first";
    EXPECT_FALSE(p.ended);
}

}  // namespace
