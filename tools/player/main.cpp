// Player.exe: opens one recording with the desktop's video player.
//
//     Player.exe PATH
//
// Uses ffplay when it is installed, otherwise xdg-open (the desktop's choice
// for the file). The player is started with the path as its one argument
// (an argument list, no shell), in a session of its own with its standard
// streams on /dev/null. ffplay is not waited for: Player.exe ends as soon as
// it has started. xdg-open is waited for, since it ends once it has handed
// the file on and says by its status whether some program took it. Exit
// status 0 when a player took the file, 1 when the file is missing or the
// start failed, 2 for a wrong command line, 3 when no player was found
// (neither program is installed, or xdg-open found no program for the file).
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const int kNoPlayer = 3;

// Full path of an executable found through PATH; empty when there is none.
std::string findInPath(const char *name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(begin, end - begin);
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = dir + "/" + name;
            struct stat st;
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        begin = end + 1;
    }
    return std::string();
}

// An absolute path, so that no player can read the argument as an option.
std::string absolutePath(const char *arg)
{
    if (arg[0] == '/')
        return arg;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd))
        return std::string();
    return std::string(cwd) + "/" + arg;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: Player.exe PATH\n");
        return 2;
    }
    const std::string file = absolutePath(argv[1]);
    struct stat st;
    if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "Player.exe: no such file: %s\n", argv[1]);
        return 1;
    }

    std::string program = findInPath("ffplay");
    const bool desktopChoice = program.empty();
    if (desktopChoice)
        program = findInPath("xdg-open");
    if (program.empty()) {
        std::fprintf(stderr, "Player.exe: no video player found (ffplay or xdg-open)\n");
        return kNoPlayer;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    char *const args[] = {const_cast<char *>(program.c_str()), const_cast<char *>(file.c_str()), nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "Player.exe: cannot start %s: %s\n", program.c_str(), std::strerror(error));
        return 1;
    }
    if (!desktopChoice)
        return 0;
    int status = 0;
    pid_t ended = -1;
    do {
        ended = ::waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return 0;
    std::fprintf(stderr, "Player.exe: xdg-open found no program for %s\n", file.c_str());
    return kNoPlayer;
}
