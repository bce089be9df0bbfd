// The thread's event dispatcher runs a round of its own.
void Round()
{
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
}
