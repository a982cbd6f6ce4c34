#pragma once
// Whether another process finds a lock on the file, whatever its kind and
// range: a child asks the system, as a second copy of the program would.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvd_teste {

inline bool BloqueadoParaOutros(const QString& arquivo)
{
    const QByteArray caminho = QFile::encodeName(arquivo);
    const pid_t filho = ::fork();
    if (filho == 0) {
        const int fd = ::open(caminho.constData(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_GETLK, &fl) != 0)
            ::_exit(2);
        ::_exit(fl.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    ::waitpid(filho, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

}  // namespace kvd_teste
