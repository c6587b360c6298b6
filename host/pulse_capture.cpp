// pulse_capture.cpp: the capture through libpulse's threaded main loop (see
// pulse_capture.h).
//
// The client never starts a sound server of its own (no autospawn): without a
// server the capture fails with one line saying how to start one. The stream
// is made with PA_STREAM_DONT_MOVE, so a source that disappears (a device
// unplugged, the server stopped) ends the stream instead of moving it to
// another source; readers then see the end and the host stops cleanly.
#include "pulse_capture.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int kFallbackRate = 44100;
// Length of one delivery asked of the server, 10 ms; LatencyUs adds the same amount to its result.
constexpr std::uint64_t kFragmentUs = 10000;
// How long a read waits for samples before the source counts as silent for
// good: longer for the first ones (a source that was idle can take a couple
// of seconds to start delivering).
constexpr auto kSilenceTimeout = std::chrono::seconds(5);
constexpr auto kFirstSoundTimeout = std::chrono::seconds(15);
constexpr int kPieceFrames = 576;

const char* kNoServer =
    "; start one with \"pulseaudio --start\" (or, on a PipeWire desktop, \"systemctl --user start pipewire-pulse\")";

// Runs on the loop thread at each context state change and wakes the wait in Connect, which then
// tests the state again.
void SignalLoop(pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

// A connected context on its own loop thread; the loop is unlocked on return.
struct Connection {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    // The loop thread is stopped first, so the context can be taken down without the lock. The
    // loop is freed last because the context was built on its API.
    ~Connection() {
        if (loop) pa_threaded_mainloop_stop(loop);
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) pa_threaded_mainloop_free(loop);
    }

    // Creates the loop and context, starts the thread and blocks until the context is ready or has
    // failed. On false, whatever was created stays in the members and the destructor releases it.
    bool Connect(std::string& error) {
        loop = pa_threaded_mainloop_new();
        if (loop == nullptr) {
            error = "cannot start the sound server's client";
            return false;
        }
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "vishost");
        if (context == nullptr) {
            error = "cannot start the sound server's client";
            return false;
        }
        pa_context_set_state_callback(context, SignalLoop, loop);
        // The connection is requested before the thread starts, so no lock is needed up to here;
        // from the start on, context calls are made under the loop lock.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(loop) < 0) {
            error = std::string("no sound server to capture from (PulseAudio or PipeWire's PulseAudio server): ") +
                    pa_strerror(pa_context_errno(context)) + kNoServer;
            return false;
        }
        pa_threaded_mainloop_lock(loop);
        pa_context_state_t state;
        // The state is tested before waiting, so a context that became ready before the lock was
        // taken is not missed. The wait gives up the lock while it sleeps, which lets the loop
        // thread make progress.
        while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
            pa_threaded_mainloop_wait(loop);
        pa_threaded_mainloop_unlock(loop);
        if (state != PA_CONTEXT_READY) {
            error = std::string("no sound server to capture from (PulseAudio or PipeWire's PulseAudio server): ") +
                    pa_strerror(pa_context_errno(context)) + kNoServer;
            return false;
        }
        return true;
    }

    // Waits (locked) for an operation to finish.
    void Wait(pa_operation* op) {
        // A request that could not be issued gives a null operation. Returning leaves the caller's
        // result struct at its initial values, which Open then reports as a source not found.
        if (op == nullptr) return;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
        pa_operation_unref(op);
    }
};

// Lives on the stack of ListCaptureSources and is filled by callbacks on the loop thread, so each
// operation using it must be waited for before that function returns.
struct ListState {
    pa_threaded_mainloop* loop;
    std::vector<CaptureSourceInfo>* sources;
    std::string defaultsink;
};

// Result of Open's lookup; found stays false unless the server delivers an entry for the name.
struct SourceQuery {
    pa_threaded_mainloop* loop = nullptr;
    bool found = false;
    int rate = kFallbackRate;
    std::string name;
};

}  // namespace

// State common to all readers of one capture, freed with the last of them. Two locks are in use:
// the loop lock covers the PulseAudio objects, while mutex covers the ring's contents, written,
// gone and why. Open sets rate, name and ringframes before the stream connects and they stay
// fixed, so readers use them without a lock.
struct CaptureShared {
    Connection connection;
    pa_stream* stream = nullptr;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::int16_t> ring;
    // written counts frames since the capture began and is not reduced when the ring wraps. Frame
    // f sits in slot f % ringframes: at 44100 Hz the ring has 882000 slots, so frame 882005
    // replaces frame 5.
    std::int64_t ringframes = 0, written = 0;
    bool gone = false;
    std::string why;
    int rate = kFallbackRate;
    std::string name;

    // The callbacks are taken away and the loop thread stopped before any
    // member they use is destroyed.
    ~CaptureShared() {
        // Without a loop, Connect failed at its first step and there is nothing to detach.
        if (connection.loop == nullptr) return;
        pa_threaded_mainloop_lock(connection.loop);
        if (connection.context) pa_context_set_state_callback(connection.context, nullptr, nullptr);
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        pa_threaded_mainloop_unlock(connection.loop);
        // Stopping joins the loop thread, which needs the lock to finish, so the unlock must come
        // first. The connection member is declared first and hence destroyed last, after the ring
        // and the mutex.
        pa_threaded_mainloop_stop(connection.loop);
    }

    // Called on the loop thread. The samples are stored and written advances under one hold of the
    // mutex, so a reader that sees the new count also sees the samples it covers.
    void Append(const std::int16_t* samples, std::int64_t n) {  // samples null: a hole, silence
        std::lock_guard<std::mutex> lock(mutex);
        for (std::int64_t i = 0; i < n; ++i) {
            std::size_t at = static_cast<std::size_t>((written + i) % ringframes) * 2;
            ring[at] = samples ? samples[i * 2] : 0;
            ring[at + 1] = samples ? samples[i * 2 + 1] : 0;
        }
        written += n;
        arrived.notify_all();
    }

    // Keeps only the first reason, since a lost server can be reported by both the stream and the
    // context. The notification releases waiting readers at once instead of leaving them to time
    // out.
    void End(const std::string& reason) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!gone) why = reason;
        gone = true;
        arrived.notify_all();
    }

    static void OnRead(pa_stream* s, std::size_t, void* user) {
        auto* self = static_cast<CaptureShared*>(user);
        while (pa_stream_readable_size(s) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(s, &data, &bytes) < 0) return;
            // No data and no length means the buffer is empty, and a drop is not allowed then.
            // Null data with a length is a hole: it is appended as silence and dropped, so later
            // frames keep their positions in time.
            if (bytes == 0) break;
            // A frame is two 16-bit samples, 4 bytes, so 1764 bytes make 441 frames, 10 ms at
            // 44100 Hz.
            self->Append(static_cast<const std::int16_t*>(data), static_cast<std::int64_t>(bytes / 4));
            pa_stream_drop(s);
        }
    }

    static void OnState(pa_stream* s, void* user) {
        auto* self = static_cast<CaptureShared*>(user);
        pa_stream_state_t state = pa_stream_get_state(s);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            self->End("the capture source " + self->name + " went away (" +
                      pa_strerror(pa_context_errno(self->connection.context)) + ")");
        // Signalled for every state, good or bad, because Open sleeps on the loop until the stream
        // is ready or has failed.
        pa_threaded_mainloop_signal(self->connection.loop, 0);
    }

    // Takes the place of SignalLoop once Open has its stream. It must still signal, so that Open's
    // wait ends if the server is lost while the stream connects.
    static void OnContext(pa_context* c, void* user) {
        auto* self = static_cast<CaptureShared*>(user);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c)))
            self->End("the sound server went away while capturing " + self->name);
        pa_threaded_mainloop_signal(self->connection.loop, 0);
    }
};

bool ListCaptureSources(std::vector<CaptureSourceInfo>& sources, std::string& error) {
    sources.clear();
    Connection c;
    if (!c.Connect(error)) return false;
    ListState state{c.loop, &sources, ""};
    pa_threaded_mainloop_lock(c.loop);
    // This query has to finish before the source list is requested, because the list callback
    // compares each monitor's sink with the default sink's name.
    c.Wait(pa_context_get_server_info(
        c.context,
        [](pa_context*, const pa_server_info* info, void* user) {
            auto* st = static_cast<ListState*>(user);
            if (info && info->default_sink_name) st->defaultsink = info->default_sink_name;
            pa_threaded_mainloop_signal(st->loop, 0);
        },
        &state));
    c.Wait(pa_context_get_source_info_list(
        c.context,
        [](pa_context*, const pa_source_info* info, int eol, void* user) {
            auto* st = static_cast<ListState*>(user);
            // The callback runs once per source and once more with eol nonzero to close the list,
            // when there is no entry to read.
            if (eol == 0 && info) {
                CaptureSourceInfo s;
                s.name = info->name ? info->name : "";
                s.description = info->description ? info->description : "";
                s.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
                s.defaultsource = s.monitor && info->monitor_of_sink_name && st->defaultsink == info->monitor_of_sink_name;
                st->sources->push_back(s);
            }
            pa_threaded_mainloop_signal(st->loop, 0);
        },
        &state));
    pa_threaded_mainloop_unlock(c.loop);
    return true;
}

// Connects, looks the source up for its real name and rate, sizes the ring, then starts a record
// stream and waits until it is ready. On each failure shared goes out of scope and its destructor
// undoes whatever was set up.
std::unique_ptr<PulseCapture> PulseCapture::Open(const std::string& source, std::string& error) {
    auto shared = std::make_shared<CaptureShared>();
    Connection& c = shared->connection;
    if (!c.Connect(error)) return nullptr;
    // The server resolves this special name itself; the lookup returns the actual source name,
    // which is then used for recording and in messages.
    const std::string asked = source.empty() ? "@DEFAULT_MONITOR@" : source;
    SourceQuery query;
    query.loop = c.loop;
    pa_threaded_mainloop_lock(c.loop);
    c.Wait(pa_context_get_source_info_by_name(
        c.context, asked.c_str(),
        [](pa_context*, const pa_source_info* info, int eol, void* user) {
            auto* q = static_cast<SourceQuery*>(user);
            if (eol == 0 && info) {
                q->found = true;
                q->rate = static_cast<int>(info->sample_spec.rate);
                q->name = info->name ? info->name : "";
            }
            pa_threaded_mainloop_signal(q->loop, 0);
        },
        &query));
    if (!query.found) {
        // The lock is released before every return, because the destructor of shared stops the
        // loop thread and that must not be done while holding it.
        pa_threaded_mainloop_unlock(c.loop);
        error = source.empty() ? "the sound server has no default output to capture (see --list-sources)"
                               : "the sound server has no source named " + source + " (see --list-sources)";
        return nullptr;
    }
    // Recording uses the source's own rate; a rate of 0 or above 768000 is replaced by 44100. The
    // ring size and all time conversions follow from this value.
    shared->rate = query.rate > 0 && query.rate <= 768000 ? query.rate : kFallbackRate;
    shared->name = query.name;
    shared->ringframes = static_cast<std::int64_t>(shared->rate) * kCaptureRingSeconds;
    // At 44100 Hz this is 882000 frames, or 1764000 values. It must be allocated before the stream
    // connects, since OnRead may then write to it.
    shared->ring.assign(static_cast<std::size_t>(shared->ringframes) * 2, 0);
    pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(shared->rate), 2};
    shared->stream = pa_stream_new(c.context, "vishost capture", &spec, nullptr);
    if (shared->stream == nullptr) {
        pa_threaded_mainloop_unlock(c.loop);
        error = std::string("cannot capture ") + query.name + ": " + pa_strerror(pa_context_errno(c.context));
        return nullptr;
    }
    // The callbacks hold a plain pointer that does not keep shared alive, which is why its
    // destructor removes them before anything else goes.
    pa_context_set_state_callback(c.context, CaptureShared::OnContext, shared.get());
    pa_stream_set_state_callback(shared->stream, CaptureShared::OnState, shared.get());
    pa_stream_set_read_callback(shared->stream, CaptureShared::OnRead, shared.get());
    pa_buffer_attr attr;
    // All bits set is PulseAudio's "choose for me" value in each field. Only the fragment size is
    // then fixed: 10 ms at 44100 Hz is 1764 bytes.
    std::memset(&attr, 0xFF, sizeof attr);
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUs, &spec));
    // The latency flag lets the server tune the source to the fragment size; the two timing flags
    // keep the data behind LatencyUs current between server reports.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
                                                      PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    bool ok = pa_stream_connect_record(shared->stream, query.name.c_str(), &attr, flags) == 0;
    pa_stream_state_t state = PA_STREAM_UNCONNECTED;
    // If the connect call was refused, ok is already false and the loop is skipped, as no state
    // change would arrive to end it.
    while (ok && (state = pa_stream_get_state(shared->stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(state))
        pa_threaded_mainloop_wait(c.loop);
    ok = ok && state == PA_STREAM_READY;
    if (!ok) error = "cannot capture " + query.name + ": " + pa_strerror(pa_context_errno(c.context));
    pa_threaded_mainloop_unlock(c.loop);
    if (!ok) return nullptr;
    return std::make_unique<PulseCapture>(shared);
}

PulseCapture::~PulseCapture() = default;

int PulseCapture::rate() const { return shared_->rate; }

const std::string& PulseCapture::source() const { return shared_->name; }

// Takes the mutex because the loop thread advances the count while the capture runs.
std::int64_t PulseCapture::captured() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->written;
}

std::string PulseCapture::Gone() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->gone ? shared_->why : std::string();
}

std::uint64_t PulseCapture::LatencyUs() const {
    pa_usec_t usec = 0;
    int negative = 0;
    pa_threaded_mainloop_lock(shared_->connection.loop);
    // A failed query, such as one before the first timing report, and a negative latency both
    // count as 0, leaving just the fragment's 10000 us.
    if (pa_stream_get_latency(shared_->stream, &usec, &negative) != 0 || negative) usec = 0;
    pa_threaded_mainloop_unlock(shared_->connection.loop);
    return usec + kFragmentUs;
}

// Blocks until the requested range has been captured, the source is gone or the timeout passes,
// then copies what the ring still holds. Waiting releases the mutex, so Append can go on
// meanwhile.
bool PulseCapture::Read(std::int64_t from, std::int64_t n, std::int16_t* out) {
    if (n <= 0) return true;
    // Clearing out first means frames before 0, already overwritten or not yet captured come back
    // as silence without further handling.
    std::memset(out, 0, static_cast<std::size_t>(n) * 4);
    CaptureShared& s = *shared_;
    std::unique_lock<std::mutex> lock(s.mutex);
    const auto timeout = s.written == 0 ? kFirstSoundTimeout : kSilenceTimeout;
    bool waited = s.arrived.wait_for(lock, timeout, [&] { return s.gone || s.written >= from + n; });
    // The ring holds only the newest ringframes frames. With 1000000 written and 882000 slots the
    // oldest is 118000, so reading 1000 frames from 117500 gives 500 silent frames, then 500
    // captured ones.
    const std::int64_t begin = std::max({from, std::int64_t{0}, s.written - s.ringframes});
    const std::int64_t end = std::min(from + n, s.written);
    for (std::int64_t f = begin; f < end; ++f) {
        std::size_t at = static_cast<std::size_t>(f % s.ringframes) * 2;
        out[(f - from) * 2] = s.ring[at];
        out[(f - from) * 2 + 1] = s.ring[at + 1];
    }
    // Success depends only on the range having been captured: a reader that fell behind the ring
    // gets true with silence, and captured ranges stay readable after the source is gone.
    if (s.written >= from + n) return true;
    // The wait returns false only on a timeout with the condition unmet; otherwise the source has
    // ended and why holds the reason.
    failure_ = !waited ? "no sound came from the capture source " + s.name + " for " +
                             std::to_string(timeout.count()) + " s"
                       : s.why;
    return false;
}

// The new reader uses the same ring and connection and cannot fail to open; only its failure text
// is its own.
std::unique_ptr<Sound> PulseCapture::Reopen(std::string&) { return std::make_unique<PulseCapture>(shared_); }

std::uint64_t CaptureClock::PositionUs(std::uint64_t, int) {
    // With 1576 frames captured at 44100 Hz the position is frame 1000, or 22675 us. Until 576
    // frames have arrived it stays at 0.
    std::int64_t frame = std::max<std::int64_t>(0, capture_.captured() - kPieceFrames);
    std::uint64_t us = static_cast<std::uint64_t>(frame) * 1000000u / static_cast<std::uint64_t>(capture_.rate());
    lastus_ = std::max(lastus_, us);
    return lastus_;
}

// Sleeps until delayMs after the previous frame's start, or not at all if that has passed.
void CaptureClock::Wait(int delayMs) {
    using Clock = std::chrono::steady_clock;
    std::this_thread::sleep_until(lastframe_ + std::chrono::milliseconds(delayMs));
    // A late frame restarts the schedule from now, so lost time is not made up by a burst: with a
    // 20 ms delay, a frame due at 120 but reached at 150 puts the next at 170.
    lastframe_ = std::max(Clock::now(), lastframe_ + std::chrono::milliseconds(delayMs));
}
