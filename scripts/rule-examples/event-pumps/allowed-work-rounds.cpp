// A progress window's round and a question asked inside the work run under
// the work's rule; the dispatcher's idle signal runs no events.
void OnProgress(QWidget* owner)
{
    plat::ui::WorkScope::ProcessPendingEvents();
    QDialog question(owner);
    static_cast<void>(question.exec());
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     owner, [] { UpdateCommands(); });
}
