// The messages posted to one window run now, in the middle of the work.
void DeliverMessages(QWidget* window)
{
    QCoreApplication::sendPostedEvents(window, 0);
}
