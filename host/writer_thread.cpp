// writer_thread.cpp: the queue between the frame loop and a writer (see
// writer_thread.h). Buffers circulate between the two threads, so the frame
// loop allocates nothing once the queue is full.
#include "writer_thread.h"

// A depth below 1 becomes 1, as Hand would otherwise wait forever for room. thread_ is the last
// member declared, so Run starts with the others already built.
WriterThread::WriterThread(std::unique_ptr<FrameWriter> inner, int depth)
    : inner_(std::move(inner)), depth_(depth > 0 ? static_cast<std::size_t>(depth) : 1), thread_([this] { Run(); }) {}

WriterThread::~WriterThread() { Stop(); }

// May run twice, from Finish and then from the destructor: the second call finds nothing to join.
void WriterThread::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void WriterThread::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        if (stop_) return;  // Finish stops an empty queue; the destructor drops what waits
        Picture565 picture = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        std::string error;
        // Written without the lock, so Hand can queue frames meanwhile. After a failure the
        // remaining frames skip the writer and only give back their buffers.
        const bool ok = failed_ || inner_->Write(picture, error);
        lock.lock();
        busy_ = false;
        if (!ok && !failed_) {
            failed_ = true;
            error_ = error;
        }
        spent_.push_back(std::move(picture));
        // One condition serves Run, Hand and Finish, so all are woken.
        changed_.notify_all();
    }
}

bool WriterThread::Hand(Picture565& picture, std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || waiting_.size() < depth_; });
    if (failed_) {
        // The caller keeps its picture on failure.
        error = error_;
        return false;
    }
    waiting_.push_back(std::move(picture));
    // Stays an empty picture until a spent buffer is available.
    picture = Picture565{};
    if (!spent_.empty()) {
        picture = std::move(spent_.back());
        spent_.pop_back();
    }
    changed_.notify_all();
    return true;
}

bool WriterThread::Write(const Picture565& picture, std::string& error) {
    Picture565 copy = picture;
    return Hand(copy, error);
}

bool WriterThread::Finish(std::string& error) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // An empty queue is not enough: the last frame may still be in the inner writer.
        changed_.wait(lock, [this] { return failed_ || (waiting_.empty() && !busy_); });
        if (failed_) {
            error = error_;
            return false;
        }
    }
    // Joined first, so the inner writer is never used by two threads at once.
    Stop();
    return inner_->Finish(error);
}
