// The application reached through its instance lets every pending event
// run.
void KeepAlive()
{
    qApp->processEvents();
    QCoreApplication::instance()->processEvents();
}
