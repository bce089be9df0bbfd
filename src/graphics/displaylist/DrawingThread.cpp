#include "graphics/displaylist/DrawingThread.h"

#include "graphics/displaylist/DisplayListBase.h"
#include "graphics/displaylist/PortNotifierMap.h"
#include "platform/user/Messages.h"

#include <QString>

namespace {

// Registered when the program starts, as the windows that handle them
// expect the numbers to be known before the first drawing.
const unsigned s_xorMessage = plat::RegisterWindowMessage(QStringLiteral("VORNGDS_XOR"));
const unsigned s_portMessage = tPortNotifierMap::GetPortMessage();
const unsigned s_zoomMessage = plat::RegisterWindowMessage(QStringLiteral("VORNGDS_ZOOM"));

}  // namespace

unsigned GetXorMessage()
{
    return s_xorMessage;
}

unsigned GetPortMessage()
{
    return s_portMessage;
}

unsigned GetZoomMessage()
{
    return s_zoomMessage;
}

tDrawingThread::tDrawingThread(tDrawingLoop& list, tEvent* stopEvent)
    : tWorkerThread(stopEvent)
    , m_list(list)
{}

tDrawingThread::~tDrawingThread()
{
    Join();
}

void tDrawingThread::ThreadBody()
{
    m_list.RunDrawingLoop();
}

void StopDrawingThread(tDisplayListBase& list, tWorkerThread& thread)
{
    list.StopDrawing();
    (void)thread.SignalStop();
    thread.Join();
}
