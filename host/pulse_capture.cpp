// pulse_capture.cpp: the capture through libpulse's threaded main loop (see
// pulse_capture.h).
//
// The client never starts a sound server of its own (no autospawn): without a
// server the capture fails with one line saying how to start one. The stream
// is made with PA_STREAM_DONT_MOVE, so a source that disappears (a device
// unplugged, the server stopped or restarted, as PipeWire often is) ends the
// stream instead of moving it to another source. A keeper thread then
// reconnects to the same source for up to ten seconds, with silence in the
// ring meanwhile; after that the readers see the end and the host stops
// cleanly.
#include "pulse_capture.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "report.h"

namespace {

constexpr int kFallbackRate = 44100;
constexpr std::uint64_t kFragmentUs = 10000;
// How long a read waits for samples before the source counts as silent for
// good: longer for the first ones (a source that was idle can take a couple
// of seconds to start delivering).
constexpr auto kSilenceTimeout = std::chrono::seconds(5);
constexpr auto kFirstSoundTimeout = std::chrono::seconds(15);
constexpr int kPieceFrames = 576;
constexpr int kReconnectSeconds = 10;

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

struct CaptureShared {
    std::unique_ptr<Connection> connection;  // the live one; replaced by a reconnection
    pa_stream* stream = nullptr;
    std::mutex connmutex;  // held while the connection is replaced, and by its users off the loop thread
    std::mutex mutex;
    std::condition_variable arrived, changed;
    std::vector<std::int16_t> ring;
    std::int64_t ringframes = 0, written = 0;
    bool gone = false, lost = false, stopping = false;
    bool heard = false;  // the source has given samples
    std::chrono::steady_clock::time_point opened = std::chrono::steady_clock::now();
    std::string why, lostwhy;
    int rate = kFallbackRate;
    std::string name, asked;
    std::thread keeper;  // reconnects a lost capture

    ~CaptureShared() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            changed.notify_all();
        }
        if (keeper.joinable()) keeper.join();
        Drop();
    }

    // Takes the callbacks away and stops the loop thread before anything
    // they use is destroyed, then lets the connection go.
    void Drop() {
        std::lock_guard<std::mutex> lock(connmutex);
        if (!connection || connection->loop == nullptr) return;
        pa_threaded_mainloop_lock(connection->loop);
        if (connection->context) pa_context_set_state_callback(connection->context, nullptr, nullptr);
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        pa_threaded_mainloop_unlock(connection->loop);
        pa_threaded_mainloop_stop(connection->loop);
        connection.reset();
    }

    void Append(const std::int16_t* samples, std::int64_t n) {  // samples null: a hole, silence
        std::lock_guard<std::mutex> lock(mutex);
        if (samples) heard = true;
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

    // The stream or the server is gone: the keeper tries to get it back.
    void Lose(const std::string& reason) {
        std::lock_guard<std::mutex> lock(mutex);
        if (lost || gone) return;
        lost = true;
        lostwhy = reason;
        changed.notify_all();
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
            self->Lose("the capture source " + self->name + " went away (" +
                       pa_strerror(pa_context_errno(pa_stream_get_context(s))) + ")");
        pa_threaded_mainloop_signal(self->connection->loop, 0);
    }

    static void OnContext(pa_context* c, void* user) {
        auto* self = static_cast<CaptureShared*>(user);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c)))
            self->Lose("the sound server went away while capturing " + self->name);
        pa_threaded_mainloop_signal(self->connection->loop, 0);
    }

    bool Start(std::string& error);
    void Keep();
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

// Connects to the server and starts recording the source asked for (at the
// rate the first connection found). False with a one-line reason.
bool CaptureShared::Start(std::string& error) {
    // Held throughout, before the loop's lock, in the order Drop and LatencyUs take them.
    std::lock_guard<std::mutex> hold(connmutex);
    auto c = std::make_unique<Connection>();
    if (!c->Connect(error)) return false;
    SourceQuery query;
    query.loop = c->loop;
    pa_threaded_mainloop_lock(c->loop);
    c->Wait(pa_context_get_source_info_by_name(
        c->context, asked.c_str(),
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
        pa_threaded_mainloop_unlock(c->loop);
        error = asked == "@DEFAULT_MONITOR@" ? "the sound server has no default output to capture (see --list-sources)"
                                             : "the sound server has no source named " + asked + " (see --list-sources)";
        return false;
    }
    if (ring.empty()) {
        rate = query.rate > 0 && query.rate <= 768000 ? query.rate : kFallbackRate;
        ringframes = static_cast<std::int64_t>(rate) * kCaptureRingSeconds;
        ring.assign(static_cast<std::size_t>(ringframes) * 2, 0);
    }
    name = query.name;
    pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(rate), 2};
    pa_stream* made = pa_stream_new(c->context, "vishost capture", &spec, nullptr);
    if (made == nullptr) {
        pa_threaded_mainloop_unlock(c->loop);
        error = std::string("cannot capture ") + query.name + ": " + pa_strerror(pa_context_errno(c->context));
        return false;
    }
    pa_buffer_attr attr;
    std::memset(&attr, 0xFF, sizeof attr);
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUs, &spec));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
                                                      PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    connection = std::move(c);
    stream = made;
    pa_context_set_state_callback(connection->context, CaptureShared::OnContext, this);
    pa_stream_set_state_callback(stream, CaptureShared::OnState, this);
    pa_stream_set_read_callback(stream, CaptureShared::OnRead, this);
    bool ok = pa_stream_connect_record(stream, query.name.c_str(), &attr, flags) == 0;
    pa_stream_state_t state = PA_STREAM_UNCONNECTED;
    while (ok && (state = pa_stream_get_state(stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(state))
        pa_threaded_mainloop_wait(connection->loop);
    ok = ok && state == PA_STREAM_READY;
    if (!ok) error = "cannot capture " + query.name + ": " + pa_strerror(pa_context_errno(connection->context));
    pa_threaded_mainloop_unlock(connection->loop);
    return ok;
}

// The keeper: a lost capture is reconnected for up to kReconnectSeconds,
// the ring filled with silence at the sound's pace meanwhile, so the
// pictures and a recording go on; after that the capture ends with why it
// was lost.
void CaptureShared::Keep() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(mutex);
    // A source that is idle (a suspended output's monitor) can take a second
    // to give its first samples: until then the capture runs on silence, so
    // the pictures and a recording start at once.
    for (Clock::time_point filled = opened; !heard && !lost && !stopping && filled - opened < kFirstSoundTimeout;) {
        changed.wait_for(lock, std::chrono::milliseconds(10));
        if (heard || lost || stopping) break;
        const Clock::time_point now = Clock::now();
        const std::int64_t n = std::chrono::duration_cast<std::chrono::microseconds>(now - filled).count() * rate / 1000000;
        if (n <= 0) continue;
        lock.unlock();
        Append(nullptr, n);
        lock.lock();
        filled += std::chrono::microseconds(n * 1000000 / rate);
    }
    for (;;) {
        changed.wait(lock, [&] { return lost || stopping; });
        if (stopping) return;
        const std::string reason = lostwhy;
        lock.unlock();
        Warn("the capture of %s stopped; reconnecting for up to %d s (silence meanwhile)", name.c_str(),
             kReconnectSeconds);
        Drop();
        const Clock::time_point start = Clock::now();
        Clock::time_point filled = start;
        bool back = false;
        while (!back && Clock::now() - start < std::chrono::seconds(kReconnectSeconds)) {
            lock.lock();
            const bool stop = changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return stopping; });
            lock.unlock();
            if (stop) return;
            const Clock::time_point now = Clock::now();
            Append(nullptr, std::chrono::duration_cast<std::chrono::microseconds>(now - filled).count() * rate /
                                1000000);
            filled = now;
            std::string error;
            back = Start(error);
            if (!back) Drop();
        }
        lock.lock();
        if (!back) {
            lock.unlock();
            End(reason);
            return;
        }
        lost = false;
        lock.unlock();
        Warn("capturing %s again after %.1f s", name.c_str(),
             std::chrono::duration<double>(Clock::now() - start).count());
        lock.lock();
    }
}

std::unique_ptr<PulseCapture> PulseCapture::Open(const std::string& source, std::string& error) {
    auto shared = std::make_shared<CaptureShared>();
    shared->asked = source.empty() ? "@DEFAULT_MONITOR@" : source;
    if (!shared->Start(error)) return nullptr;
    shared->opened = std::chrono::steady_clock::now();
    shared->keeper = std::thread([s = shared.get()] { s->Keep(); });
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
    std::lock_guard<std::mutex> lock(shared_->connmutex);
    if (!shared_->connection || !shared_->stream) return kFragmentUs;
    pa_threaded_mainloop_lock(shared_->connection->loop);
    if (pa_stream_get_latency(shared_->stream, &usec, &negative) != 0 || negative) usec = 0;
    pa_threaded_mainloop_unlock(shared_->connection->loop);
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
