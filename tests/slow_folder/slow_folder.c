// A folder that answers slowly, as a share across a slow network does:
// every call on the mount passes through to a real folder after a delay.
// SIGUSR1 stops it answering at all (a server gone quiet); SIGUSR2 lets
// what waits go on. Files are opened for direct I/O, so each read or write
// the program makes is one call, up to 1 MiB. Files whose names end in
// `quick` (a program's own ".exe", which Windows pages in from where it
// lies) are answered at once, stopped or not.
//
//   slow_folder <real folder> <mount point> <delay ms> [quick]
//
// SLOW_FOLDER_CALL_BYTES in the environment sets the most a read or write
// call takes (a share's block, 1 MiB unless set); SLOW_FOLDER_TRACE=1 writes
// a line for every call that is answered to the standard error, so that a
// benchmark can count the calls its work costs.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

static char g_real[PATH_MAX];
static long g_delayMs;
static const char* g_quick;
static volatile sig_atomic_t g_stopped;
static int g_trace;

static void OnStop(int signal)
{
    (void)signal;
    g_stopped = 1;
}
static void OnGo(int signal)
{
    (void)signal;
    g_stopped = 0;
}

static void Sleep(long ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

static int Quick(const char* path)
{
    const size_t length = path ? strlen(path) : 0, suffix = g_quick ? strlen(g_quick) : 0;
    return suffix > 0 && length >= suffix && strcmp(path + length - suffix, g_quick) == 0;
}

static void Trace(const char* call, const char* path)
{
    if (g_trace)
        fprintf(stderr, "call %s %s\n", call, path ? path : "");
}

// The cost of one call on `path`: the delay, and as long as the folder is
// stopped.
#define Answer(path) AnswerCall(__func__, path)
static void AnswerCall(const char* call, const char* path)
{
    Trace(call, path);
    if (Quick(path))
        return;
    Sleep(g_delayMs);
    while (g_stopped)
        Sleep(10);
}

static void Real(char* to, const char* path)
{
    snprintf(to, PATH_MAX, "%s%s", g_real, path);
}

#define REAL(name, path) \
    char name[PATH_MAX]; \
    Answer(path);        \
    Real(name, path)

static int Result(int r)
{
    return r < 0 ? -errno : r;
}

static int Getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    if (fi)
        return Answer(path), Result(fstat((int)fi->fh, st));
    REAL(real, path);
    return Result(lstat(real, st));
}

static int Readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                   enum fuse_readdir_flags flags)
{
    (void)offset, (void)fi, (void)flags;
    REAL(real, path);
    DIR* dir = opendir(real);
    if (!dir)
        return -errno;
    for (struct dirent* e; (e = readdir(dir));) {
        struct stat st = {.st_ino = e->d_ino, .st_mode = (mode_t)(e->d_type << 12)};
        if (fill(buf, e->d_name, &st, 0, 0))
            break;
    }
    closedir(dir);
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi)
{
    REAL(real, path);
    const int fd = open(real, fi->flags & ~O_NONBLOCK);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    fi->direct_io = 1;
    return 0;
}

static int Create(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    REAL(real, path);
    const int fd = open(real, fi->flags & ~O_NONBLOCK, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    fi->direct_io = 1;
    return 0;
}

static int Read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    Answer(path);
    return Result((int)pread((int)fi->fh, buf, size, offset));
}

static int Write(const char* path, const char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    Answer(path);
    return Result((int)pwrite((int)fi->fh, buf, size, offset));
}

static int Release(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int Fsync(const char* path, int data, struct fuse_file_info* fi)
{
    Answer(path);
    return Result(data ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

static int Truncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    if (fi)
        return Answer(path), Result(ftruncate((int)fi->fh, size));
    REAL(real, path);
    return Result(truncate(real, size));
}

static int Unlink(const char* path)
{
    REAL(real, path);
    return Result(unlink(real));
}

static int Mkdir(const char* path, mode_t mode)
{
    REAL(real, path);
    return Result(mkdir(real, mode));
}

static int Rmdir(const char* path)
{
    REAL(real, path);
    return Result(rmdir(real));
}

static int Rename(const char* from, const char* to, unsigned int flags)
{
    if (flags)
        return -EINVAL;
    REAL(realFrom, from);
    char realTo[PATH_MAX];
    Real(realTo, to);
    return Result(rename(realFrom, realTo));
}

static int Chmod(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    (void)fi;
    REAL(real, path);
    return Result(chmod(real, mode));
}

static int Utimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi)
{
    (void)fi;
    REAL(real, path);
    return Result(utimensat(AT_FDCWD, real, tv, AT_SYMLINK_NOFOLLOW));
}

static int Statfs(const char* path, struct statvfs* st)
{
    REAL(real, path);
    return Result(statvfs(real, st));
}

static unsigned g_callBytes = 1u << 20;

static void* Init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    // Calls of a share's size; what the program asks for, not the page cache.
    conn->max_write = g_callBytes;
    conn->max_read = g_callBytes;
    cfg->direct_io = 1;
    cfg->use_ino = 1;
    return NULL;
}

static const struct fuse_operations kOperations = {
    .getattr = Getattr,
    .readdir = Readdir,
    .open = Open,
    .create = Create,
    .read = Read,
    .write = Write,
    .release = Release,
    .fsync = Fsync,
    .truncate = Truncate,
    .unlink = Unlink,
    .mkdir = Mkdir,
    .rmdir = Rmdir,
    .rename = Rename,
    .chmod = Chmod,
    .utimens = Utimens,
    .statfs = Statfs,
    .init = Init,
};

int main(int argc, char** argv)
{
    if ((argc != 4 && argc != 5) || !realpath(argv[1], g_real)) {
        fprintf(stderr, "usage: slow_folder <real folder> <mount point> <delay ms> [quick]\n");
        return 2;
    }
    g_delayMs = atol(argv[3]);
    g_quick = argc == 5 ? argv[4] : NULL;
    const char* callBytes = getenv("SLOW_FOLDER_CALL_BYTES");
    if (callBytes && atol(callBytes) >= 4096 && atol(callBytes) <= (1L << 20))
        g_callBytes = (unsigned)atol(callBytes);
    const char* trace = getenv("SLOW_FOLDER_TRACE");
    g_trace = trace && strcmp(trace, "1") == 0;
    char options[128];
    snprintf(options, sizeof options, "default_permissions,max_read=%u", g_callBytes);
    struct sigaction stop = {.sa_handler = OnStop}, go = {.sa_handler = OnGo};
    sigaction(SIGUSR1, &stop, NULL);
    sigaction(SIGUSR2, &go, NULL);
    char* args[] = {argv[0], "-f", "-o", options, argv[2], NULL};
    return fuse_main(5, args, &kOperations, NULL);
}
