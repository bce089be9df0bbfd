#pragma once

#include "platform/kernel/WorkerThread.h"

class tDisplayListBase;
class tDrawingLoop;

/// The numbers of the drawing messages, registered when the program
/// starts: "VORNGDS_XOR" and "VORNGDS_ZOOM" are registered and never sent;
/// "VORNGDS_PORT" tells a port's window when drawing for it starts, ends
/// or is cancelled.
[[nodiscard]] unsigned GetXorMessage();
[[nodiscard]] unsigned GetPortMessage();
[[nodiscard]] unsigned GetZoomMessage();

/// The drawing thread of a display list (a vector or a backdrop list):
/// runs its drawing loop until the list is told to stop. The list outlives
/// the thread.
class tDrawingThread : public tWorkerThread
{
public:
    explicit tDrawingThread(tDrawingLoop& list, tEvent* stopEvent = nullptr);
    ~tDrawingThread() override;
    tDrawingThread(const tDrawingThread&) = delete;
    tDrawingThread& operator=(const tDrawingThread&) = delete;

protected:
    void ThreadBody() override;

private:
    tDrawingLoop& m_list;
};

/// The one way an owner stops a list's drawing thread: the list is told to
/// stop (its loop ends after the item it is drawing, at once when it
/// waits), the thread's stop event is set, and the caller waits for the
/// thread to end, without a time-out, so that the list and the thread may
/// be deleted right after.
void StopDrawingThread(tDisplayListBase& list, tWorkerThread& thread);
