// The current thread's dispatcher, reached through the thread.
void Round()
{
    QThread::currentThread()->eventDispatcher()->processEvents({});
}
