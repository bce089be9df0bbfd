// A progress callback that lets every pending event run in the middle of
// the work: a close of the main window among them.
bool OnProgress(Dialog& dialog)
{
    QCoreApplication::processEvents();
    return dialog.IsCancelled();
}
