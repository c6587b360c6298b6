// writer_thread.h: a FrameWriter that hands the frames to another writer on a
// thread of its own, so that converting, compressing and writing them never
// holds up the drawing. At most `depth` frames wait; a frame handed in while
// all of them wait blocks until the writer takes one. A failure of the inner
// writer is reported by the next Write (or by Finish), and the frames behind
// it are dropped.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame_writer.h"

class WriterThread : public FrameWriter {
public:
    explicit WriterThread(std::unique_ptr<FrameWriter> inner, int depth = 4);
    ~WriterThread() override;  // drops what waits; the inner writer is destroyed unfinished unless Finish ran

    bool Write(const Picture565& picture, std::string& error) override;
    // Hands `picture` over without copying it: it comes back holding a spent
    // buffer of the same kind (to fill with the next frame).
    bool Hand(Picture565& picture, std::string& error);
    // Waits for every frame to be written, then finishes the inner writer.
    bool Finish(std::string& error) override;

private:
    void Run();
    void Stop();

    std::unique_ptr<FrameWriter> inner_;
    std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Picture565> waiting_;
    std::vector<Picture565> spent_;
    bool busy_ = false, stop_ = false, failed_ = false;
    std::string error_;
    std::thread thread_;
};
