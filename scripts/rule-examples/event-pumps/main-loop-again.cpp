// The application's main loop run again inside the work, until the reply
// ends it.
void WaitForReply(Reply& reply)
{
    QObject::connect(&reply, &Reply::finished, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}
