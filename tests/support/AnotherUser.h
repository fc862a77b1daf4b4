#pragma once
// Work run in a process of its own: of this login, or of another login, one who may read and
// write only what a file's mode allows him. Root ignores modes, so a process of root's gives up
// root first (to nobody). Whatever the work sets for its process (an alarm that ends a wait, a
// signal's handling, a limit) ends with that process and never reaches the tests run after it.

#include <QByteArray>
#include <QString>

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kav::test {

enum class Login { This, Another };

// What `work` says, run in a child process that `become` made another login's first (false: it
// could not); "the other process failed" when it could not run, threw, or did not end by itself
// (killed by a signal, an alarm it set).
inline QString SaidInAChildThat(const std::function<bool()>& become, const std::function<QString()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (become && !become()) ::_exit(100);
        // Nothing the work throws may unwind into the test program's own frames: the child
        // would go on to run the rest of the tests a second time, as that login.
        QByteArray said;
        try {
            said = work().toUtf8();
        } catch (...) {
            ::_exit(102);
        }
        for (qsizetype done = 0; done < said.size();) {
            const ssize_t n = ::write(pipeFds[1], said.constData() + done, size_t(said.size() - done));
            if (n <= 0) ::_exit(101);
            done += n;
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the other process failed";
    return QString::fromUtf8(said);
}

// What `work` says, run in a child process of `login`. Another login is nobody of nobody's group
// alone: root's other groups (root's own, under sudo) would let him into what nobody may not enter.
inline QString SaidInAChild(Login login, const std::function<QString()>& work) {
    if (login == Login::This || ::geteuid() != 0) return SaidInAChildThat({}, work);
    return SaidInAChildThat(
        [] {
            const gid_t nobody = 65534;
            return ::setgroups(1, &nobody) == 0 && ::setgid(nobody) == 0 && ::setuid(65534) == 0;
        },
        work);
}

// What `work` says, run in a child process of the login `uid` whose one group is `gid`: only an
// administrator starts one.
inline QString SaidByLogin(uid_t uid, gid_t gid, const std::function<QString()>& work) {
    return SaidInAChildThat(
        [uid, gid] { return ::setgroups(1, &gid) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0; }, work);
}

inline QString SaidByAnotherUser(const std::function<QString()>& work) {
    return SaidInAChild(Login::Another, work);
}

} // namespace kav::test
