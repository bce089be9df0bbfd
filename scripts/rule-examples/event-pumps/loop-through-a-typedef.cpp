// A loop of its own under a typedef's name.
typedef QEventLoop tWaitLoop;

void WaitForReply(Reply& reply)
{
    tWaitLoop loop;
    QObject::connect(&reply, &Reply::finished, &loop, &tWaitLoop::quit);
    loop.exec();
}
