/* The floor: the least one polling cycle of the bridge can cost on this
 * machine, with nothing between the loop and the system calls. One cycle:
 * open, read and close a small command.g2b; open, seek to the end of and
 * close an unchanged game.csa; write "ping\n" into the engine's pipe; one
 * blocking read of its "pong\r\n". The engine is the benchmarks' pong engine
 * (MARVEK_BENCH_MODE=floor), the same child the bridge is measured with.
 *
 * usage: marvek_floor ENGINE DIRECTORY CYCLES [WARMUP]
 * Runs in DIRECTORY, which it fills with its two files. Prints "key value"
 * lines: the microseconds per cycle of the whole cycle (cycle_us), of the
 * cycle without the record (idle_cycle_us, what the bridge does in Idle),
 * of each part alone (pipe_us, read_us, seek_us), and its own peak resident
 * memory (vmhwm_kb), the size of a minimal process. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static int engine_in = -1;  /* the engine's stdin, our end */
static int engine_out = -1; /* the engine's stdout, our end */

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void write_file(const char *path, const char *text) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        perror(path);
        exit(1);
    }
    if (write(fd, text, strlen(text)) != (ssize_t)strlen(text)) exit(1);
    close(fd);
}

static pid_t start_engine(const char *program) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    setenv("MARVEK_BENCH_MODE", "floor", 1);
    char *argv[] = {"bonanza.exe", "csa_shogi", NULL};
    pid_t pid;
    if (posix_spawn(&pid, program, &actions, NULL, argv, environ) != 0) {
        fprintf(stderr, "cannot start %s\n", program);
        exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    engine_in = in[1];
    engine_out = out[0];
    return pid;
}

static char buffer[4096];

static void read_command(void) {
    int fd = open("command.g2b", O_RDONLY | O_CLOEXEC);
    if (fd < 0 || read(fd, buffer, sizeof buffer) <= 0) exit(1);
    close(fd);
}

static void seek_record(void) {
    int fd = open("game.csa", O_RDONLY | O_CLOEXEC);
    if (fd < 0 || lseek(fd, 0, SEEK_END) <= 0) exit(1);
    close(fd);
}

static void ping_pong(void) {
    if (write(engine_in, "ping\n", 5) != 5) exit(1);
    /* The bridge reads up to 4048 bytes; one read takes the whole answer. */
    if (read(engine_out, buffer, 4048) != 6) exit(1);
}

enum { CYCLE, IDLE_CYCLE, PIPE, READ, SEEK };

static void step(int what) {
    switch (what) {
    case CYCLE: read_command(); seek_record(); ping_pong(); break;
    case IDLE_CYCLE: read_command(); ping_pong(); break;
    case PIPE: ping_pong(); break;
    case READ: read_command(); break;
    case SEEK: seek_record(); break;
    }
}

static double microseconds_per(int what, long cycles, long warmup) {
    for (long i = 0; i < warmup; ++i) step(what);
    double start = now();
    for (long i = 0; i < cycles; ++i) step(what);
    return (now() - start) * 1e6 / (double)cycles;
}

static long vmhwm_kb(void) {
    FILE *status = fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (status != NULL && fgets(line, sizeof line, status) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) kb = strtol(line + 6, NULL, 10);
    }
    if (status != NULL) fclose(status);
    return kb;
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s ENGINE DIRECTORY CYCLES [WARMUP]\n", argv[0]);
        return 2;
    }
    char engine[4096];
    if (realpath(argv[1], engine) == NULL || chdir(argv[2]) != 0) {
        perror("marvek_floor");
        return 1;
    }
    long cycles = strtol(argv[3], NULL, 10);
    long warmup = argc > 4 ? strtol(argv[4], NULL, 10) : 1000;
    if (cycles < 1) cycles = 1;
    if (warmup < 0) warmup = 0;
    signal(SIGPIPE, SIG_IGN);

    write_file("command.g2b", "+7776FU\n");
    write_file("game.csa", "N+\nN-\nPI\n+\n+7776FU\n-3334FU\n");
    pid_t pid = start_engine(engine);

    printf("cycle_us %.4f\n", microseconds_per(CYCLE, cycles, warmup));
    printf("idle_cycle_us %.4f\n", microseconds_per(IDLE_CYCLE, cycles, warmup));
    printf("pipe_us %.4f\n", microseconds_per(PIPE, cycles, warmup));
    printf("read_us %.4f\n", microseconds_per(READ, cycles, warmup));
    printf("seek_us %.4f\n", microseconds_per(SEEK, cycles, warmup));
    printf("vmhwm_kb %ld\n", vmhwm_kb());

    close(engine_in);
    close(engine_out);
    waitpid(pid, NULL, 0);
    return 0;
}
