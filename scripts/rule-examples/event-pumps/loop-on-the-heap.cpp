// A loop made on the heap and run until a reply comes.
void WaitForReply(Reply& reply)
{
    auto loop = std::make_unique<QEventLoop>();
    QObject::connect(&reply, &Reply::finished, loop.get(), [&] { loop->quit(); });
    loop->exec();
}
