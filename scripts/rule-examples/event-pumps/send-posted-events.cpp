// Every posted event runs at once: the program's commands, a close.
void Flush()
{
    QCoreApplication::sendPostedEvents();
}
