// A loop of its own until a reply comes.
void WaitForReply(Reply& reply)
{
    QEventLoop loop;
    QObject::connect(&reply, &Reply::finished, &loop, &QEventLoop::quit);
    loop.exec();
}
