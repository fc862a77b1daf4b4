#include "ProgramLock.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <cerrno>

namespace kav {

namespace {

// "pid\nprogram\ncomputer\n", as Qt's own lock files are written.
ProgramLock::Holder holderOf(const QByteArray& text) {
    ProgramLock::Holder h;
    if (text.isEmpty()) return h;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    h.pid = ok && pid > 0 ? pid : 0;
    h.program = lines.value(1).trimmed();
    h.computer = lines.value(2).trimmed();
    return h;
}

} // namespace

bool ProgramLock::Holder::onThisComputer() const {
    return computer.isEmpty() || computer == ThisComputer();
}

QString ProgramLock::ThisComputer() {
    return QSysInfo::machineHostName();
}

ProgramLock::ProgramLock(const QString& lockFile)
    : m_path(lockFile), m_file(std::make_unique<LockFile>(lockFile)) {}

ProgramLock::~ProgramLock() {
    m_file->removeAndRelease();
}

ProgramLock::Outcome ProgramLock::take(const TakeOverQuestion& mayTakeOver) {
    if (m_file->held()) {
        if (m_file->stillNamed()) return Outcome::Taken;
        // The file held no longer stands at the name (deleted, or another renamed over it): a
        // program starting now finds the one there. The one held stays held to the end all the
        // same, and the lock is taken anew at the name.
        m_gone.push_back(std::move(m_file));
        m_file = std::make_unique<LockFile>(m_path);
    }
    m_error = 0;
    // Nobody here holds it; a program on the computer it names may still use the file, its lock
    // never reaching this one. What the file says is asked about before anything is done with
    // it, whether or not this login may write it; with nobody to ask it is never taken.
    LockFile::TakeOverQuestion question;
    question.needsAnswer = [&](const QByteArray& said) {
        m_holder = holderOf(said);
        return !m_holder.onThisComputer();
    };
    // Asked only after needsAnswer, which has read the holder from the same text.
    if (mayTakeOver) question.answer = [&](const QByteArray&) { return mayTakeOver(m_holder); };
    switch (m_file->take(question)) {
    case LockFile::Outcome::Taken:
        break;
    case LockFile::Outcome::Held:
        m_holder = holderOf(m_file->text());
        return Outcome::Held;
    case LockFile::Outcome::Declined:
        return Outcome::Declined;
    case LockFile::Outcome::Failed:
        m_error = m_file->error();
        return Outcome::Failed;
    }
    const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n' + ThisComputer().toUtf8() +
                            '\n';
    if (!m_file->write(text)) {
        m_error = errno;
        m_file->removeAndRelease();
        return Outcome::Failed;
    }
    m_holder = {};
    return Outcome::Taken;
}

} // namespace kav
