// A loop of its own under another name.
using tLoop = QEventLoop;

void WaitForReply(Reply& reply)
{
    tLoop loop;
    QObject::connect(&reply, &Reply::finished, &loop, &tLoop::quit);
    loop.exec();
}
