/* Loaded with LD_PRELOAD into the program a benchmark watches, this library
 * notes what the program asks of SDL and SDL_net, with the monotonic clock,
 * in the file named by QV_PROBE_LOG (one line per event):
 *
 *   present NS               a frame has been presented
 *   wait START END SWITCHES  an event wait and the thread's voluntary context
 *                            switches during it (the times it slept and was
 *                            woken); only with QV_PROBE_WAITS set
 *   send NS PORT             a datagram left for this port
 *   recv NS PORT             a datagram arrived from this port
 *   quiet NS COUNT           datagrams from the port named by QV_PROBE_QUIET_PORT
 *                            (a flood) are not noted one by one: every
 *                            10,000th notes how many came so far
 *
 * With QV_PROBE_EXIT_AFTER_PRESENT set the process ends right after its first
 * frame, so start-up can be timed from exec to that frame.
 *
 * The counts come from the kernel's scheduler statistics of the calling
 * thread, not from the program's own bookkeeping. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_net.h>

static int log_fd = -2;

static int LogFd(void) {
    if (log_fd == -2) {
        const char *path = getenv("QV_PROBE_LOG");
        log_fd = path != NULL ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    }
    return log_fd;
}

static long long NowNs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static long ThreadSwitches(void) {
    struct rusage usage;
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nvcsw : 0;
}

static void Note(const char *format, ...) {
    int fd = LogFd();
    if (fd < 0) {
        return;
    }
    char line[128];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n > 0 && (size_t)n < sizeof(line)) {
        /* One write per line: lines of one process never interleave. */
        if (write(fd, line, (size_t)n) != n) {
            log_fd = -1;
        }
    }
}

/* The function this library stands in front of. Stored through a void
 * pointer, the form POSIX gives for dlsym results. */
static void *Real(const char *name) {
    void *symbol = dlsym(RTLD_NEXT, name);
    if (symbol == NULL) {
        fprintf(stderr, "sdl_probe: no %s to wrap\n", name);
        _exit(70);
    }
    return symbol;
}

void SDL_RenderPresent(SDL_Renderer *renderer) {
    static void (*real)(SDL_Renderer *);
    if (real == NULL) {
        *(void **)&real = Real("SDL_RenderPresent");
    }
    real(renderer);
    Note("present %lld\n", NowNs());
    if (getenv("QV_PROBE_EXIT_AFTER_PRESENT") != NULL) {
        _exit(0);
    }
}

int SDL_WaitEventTimeout(SDL_Event *event, int timeout) {
    static int (*real)(SDL_Event *, int);
    if (real == NULL) {
        *(void **)&real = Real("SDL_WaitEventTimeout");
    }
    static int noting = -1;
    if (noting < 0) {
        noting = getenv("QV_PROBE_WAITS") != NULL;
    }
    if (!noting) {
        return real(event, timeout);
    }
    long before = ThreadSwitches();
    long long start = NowNs();
    int result = real(event, timeout);
    Note("wait %lld %lld %ld\n", start, NowNs(), ThreadSwitches() - before);
    return result;
}

int SDL_WaitEvent(SDL_Event *event) {
    return SDL_WaitEventTimeout(event, -1);
}

int SDLNet_UDP_Send(UDPsocket sock, int channel, UDPpacket *packet) {
    static int (*real)(UDPsocket, int, UDPpacket *);
    if (real == NULL) {
        *(void **)&real = Real("SDLNet_UDP_Send");
    }
    int result = real(sock, channel, packet);
    Note("send %lld %u\n", NowNs(), (unsigned)SDLNet_Read16(&packet->address.port));
    return result;
}

int SDLNet_UDP_Recv(UDPsocket sock, UDPpacket *packet) {
    static int (*real)(UDPsocket, UDPpacket *);
    if (real == NULL) {
        *(void **)&real = Real("SDLNet_UDP_Recv");
    }
    static int quiet_port = -1;
    static long quiet_count = 0;
    if (quiet_port == -1) {
        const char *text = getenv("QV_PROBE_QUIET_PORT");
        quiet_port = text != NULL ? atoi(text) : 0;
    }
    int result = real(sock, packet);
    if (result > 0) {
        const unsigned port = (unsigned)SDLNet_Read16(&packet->address.port);
        if (quiet_port > 0 && port == (unsigned)quiet_port) {
            if (++quiet_count % 10000 == 0) {
                Note("quiet %lld %ld\n", NowNs(), quiet_count);
            }
        } else {
            Note("recv %lld %u\n", NowNs(), port);
        }
    }
    return result;
}
