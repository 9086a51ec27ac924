/* Runs a command and prints its peak resident memory in KiB. A child started by a large process
   is charged that process's pages until it executes; started from this small one, the figure is
   the command's own. Usage: peak_of COMMAND [ARG]... */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        fputs("usage: peak_of COMMAND [ARG]...\n", stderr);
        return 2;
    }
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return 2;
    printf("%ld\n", usage.ru_maxrss);
    return WEXITSTATUS(status);
}
