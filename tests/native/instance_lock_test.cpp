// The single-instance lock and hand-over on the real file system and real sockets: which folder
// holds them, the lock and listener of a first launch, the hand-over of a later one, a killed
// instance's socket file, a live instance's that is never taken, and every wait bounded.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/posix/instance_lock.hpp"
#include "single_instance/handover_reader.hpp"

namespace {
namespace fs = std::filesystem;
using namespace hxqd;
using namespace std::chrono_literals;
using platform::posix::InstanceFolder;
using platform::posix::InstanceLock;
using platform::posix::openInstanceFolder;
using shell::InstanceClaim;
using single_instance::HandoverBudget;
using single_instance::SecondLaunch;

const auto kNames = single_instance::deriveInstanceNames("com.hxqd.app");
// Short waits, so that the cases that must give up do so quickly.
const HandoverBudget kQuick{300ms, 1500ms, 10ms};
// Used as both user and group id for folders and a listener that are not the test's own. Switching
// to it needs root.
constexpr unsigned kNobody = 65534;

// The argument is not escaped, so a bar inside it arrives as two arguments.
std::string messageFor(const std::string& argument) {
    return single_instance::encodeMessage(single_instance::kHandoverTag,
                                          single_instance::encodePayload({"/work", {"hxqd", argument}}));
}

// Uses lstat, so a link reports its own mode and not its target's. The result includes the sticky
// bit (01777 stays 01777) and is 0 when nothing is there.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

sockaddr_un addressOf(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds; the zeroed struct supplies the
    // terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// connect() to a socket file: 0, or the errno.
int connectTo(const fs::path& path, int* keep = nullptr) {
    // Non-blocking, so a full listener queue shows up as EAGAIN instead of holding the test up.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un address = addressOf(path);
    const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    // The caller owns the descriptor only if it asked for it and the connection succeeded;
    // otherwise it is closed here. The errno was saved before close could change it.
    if (keep != nullptr && result == 0) {
        *keep = fd;
    } else {
        close(fd);
    }
    return result;
}

// Makes the parent folders, then binds and listens. Returns -1 on failure, for instance when the
// socket file already exists; otherwise the caller closes the descriptor.
int listenAt(const fs::path& path, int backlog) {
    fs::create_directories(path.parent_path());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Plays the running instance on a listening socket: reads each hand-over and acknowledges it, after
// turning the first `turnAway` connections away unanswered.
class Answerer {
public:
    explicit Answerer(int listenFd, int turnAway = 0)
        : thread_([this, listenFd, turnAway] { serve(listenFd, turnAway); }) {}
    // The accept loop sees stop_ within about 20 ms when idle, or after the client it is serving.
    // The listening socket stays open, as it belongs to the caller, who must not close it before
    // this has returned.
    ~Answerer() {
        stop_ = true;
        thread_.join();
    }
    std::vector<SecondLaunch> launches() {
        std::lock_guard guard(mutex_);
        return launches_;
    }
    int connections() const { return connections_; }

private:
    void serve(int listenFd, int turnAway) {
        while (!stop_) {
            pollfd entry{listenFd, POLLIN, 0};
            // The short timeout is what lets the loop look at stop_ again when nobody connects.
            if (poll(&entry, 1, 20) <= 0) continue;
            const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            ++connections_;
            // With turnAway 2 the first two connections see 2 and 1 and are closed; the third sees
            // 0 and is served. Connections turned away have already been counted.
            if (turnAway-- > 0) {
                close(client);
                continue;
            }
            single_instance::HandoverReader reader;
            char buffer[4096];
            while (reader.state() == single_instance::HandoverReader::State::NeedMore) {
                pollfd readable{client, POLLIN, 0};
                // A client that falls silent is dropped after two seconds, so it cannot keep the
                // destructor's join waiting forever.
                if (poll(&readable, 1, 2000) <= 0) break;
                // Never asks for more than the reader still wants, so the loop stops exactly at
                // the end of the message.
                const ssize_t n = recv(client, buffer, std::min(sizeof buffer, reader.wanted()), 0);
                if (n <= 0) break;
                reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            }
            if (reader.state() == single_instance::HandoverReader::State::Complete) {
                {
                    // Recorded before the acknowledgement goes out: a launch that was told it
                    // handed over can then be found in launches() at once. The inner block
                    // releases the mutex before the send.
                    std::lock_guard guard(mutex_);
                    launches_.push_back(reader.launch());
                }
                // This single byte is the acknowledgement. MSG_NOSIGNAL turns a peer that has
                // already gone into an error instead of a SIGPIPE that would end the test program.
                send(client, "\x01", 1, MSG_NOSIGNAL);
            }
            close(client);
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<SecondLaunch> launches_;
    // Declared last so that the flag, the counter, the mutex and the list exist before the thread
    // starts to use them.
    std::thread thread_;
};

// Gives each test a temporary folder with a private runtime folder in it. The cache folder is only
// named, not made, so a test can tell whether the fallback was created.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hxqd-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        runtime = root / "runtime";
        cache = root / "cache";
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    }
    // Also called directly between the cases of the folder test, so it must cope with whatever a
    // case left behind.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Chooses the folder afresh on each call, so it sees the runtime folder as the test has
    // arranged it by then.
    InstanceFolder folder() { return openInstanceFolder(runtime, cache, kNames, getuid()); }
    fs::path lockFile() const { return runtime / kNames.lock; }
    fs::path socketFile() const { return runtime / kNames.listenerFolder / kNames.listener; }
    fs::path fallback() const { return cache / kNames.fallbackFolder; }

    // Holds the lock as another instance would, until the returned descriptor is closed.
    int holdLock() {
        // A flock lock belongs to the open file description, so this one conflicts with a later
        // open of the same file even within this process. That lets the test play the other
        // instance without a fork.
        const int fd = open(lockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }
    // Opens without O_CREAT, so a missing lock file reads as not held and is not made by asking.
    // If the attempt does get the lock, closing the descriptor gives it back.
    bool lockIsHeld() {
        const int fd = open(lockFile().c_str(), O_RDWR | O_CLOEXEC);
        const bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0) close(fd);
        return held;
    }

    fs::path root, runtime, cache;
};

TEST_F(InstanceLockTest, FolderIsTheRuntimeFolderOnlyWhenItIsClosedToOthers) {
    const bool asRoot = geteuid() == 0;
    struct Case {
        const char* name;
        // The lambdas reach the paths through the fixture, so they act on the folders the latest
        // SetUp made, not on those that existed when the table was built.
        std::function<void()> arrange;
        enum { Runtime, Fallback, None } expected;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"a private runtime folder", [] {}, Case::Runtime},
        {"runtime folder readable by all", [&] { chmod(runtime.c_str(), 0755); }, Case::Fallback},
        {"runtime folder readable by the group", [&] { chmod(runtime.c_str(), 0750); }, Case::Fallback},
        {"runtime folder others may enter", [&] { chmod(runtime.c_str(), 0701); }, Case::Fallback},
        {"runtime folder writable by all", [&] { chmod(runtime.c_str(), 01777); }, Case::Fallback},
        {"no runtime folder", [&] { rmdir(runtime.c_str()); }, Case::Fallback},
        {"runtime folder is a file",
         [&] {
             // The file is the user's own and closed to others, so only its type can rule it out.
             rmdir(runtime.c_str());
             close(open(runtime.c_str(), O_CREAT | O_WRONLY, 0600));
         },
         Case::Fallback},
        {"runtime folder is a link to a private folder",
         [&] {
             // The link's target is a private folder of the same user, which leaves the link
             // itself as the reason to reject it.
             rmdir(runtime.c_str());
             mkdir((root / "elsewhere").c_str(), 0700);
             symlink((root / "elsewhere").c_str(), runtime.c_str());
         },
         Case::Fallback},
        {"fallback already there but opened up",
         [&] {
             // Mode 0777 rules the runtime folder out, so the choice falls on the fallback. That
             // one starts as 0755 and has to be narrowed to 0700, which the Fallback branch below
             // checks.
             chmod(runtime.c_str(), 0777);
             fs::create_directories(fallback());
             chmod(fallback().c_str(), 0755);
         },
         Case::Fallback},
        {"fallback is a link",
         [&] {
             // With the runtime folder opened up and the fallback a link, neither place is
             // acceptable and no folder is chosen.
             chmod(runtime.c_str(), 0777);
             fs::create_directories(cache);
             mkdir((root / "elsewhere").c_str(), 0700);
             symlink((root / "elsewhere").c_str(), fallback().c_str());
         },
         Case::None},
        {"runtime folder of another user", [&] { chown(runtime.c_str(), kNobody, kNobody); }, Case::Fallback, true},
        {"runtime folder and fallback of another user",
         [&] {
             chown(runtime.c_str(), kNobody, kNobody);
             fs::create_directories(fallback());
             chmod(fallback().c_str(), 0755);
             chown(fallback().c_str(), kNobody, kNobody);
         },
         Case::None, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !asRoot) {
            std::printf("skipped \"%s\": needs root to give a folder to another user\n", c.name);
            continue;
        }
        // Every case starts from an untouched runtime folder. GoogleTest's own SetUp made the
        // first set, and its TearDown removes the last.
        TearDown();
        SetUp();
        c.arrange();
        // Taken after the case's changes and before the choice. A missing folder gives 0, so the
        // comparison at the end also notices one that was created.
        const unsigned runtimeModeBefore = modeOf(runtime);
        const InstanceFolder chosen = folder();
        switch (c.expected) {
            case Case::Runtime:
                ASSERT_TRUE(chosen);
                EXPECT_EQ(chosen.path, runtime.string());
                // A usable runtime folder must not leave a fallback behind in the cache.
                EXPECT_FALSE(fs::exists(fallback()));
                break;
            case Case::Fallback:
                ASSERT_TRUE(chosen);
                EXPECT_EQ(chosen.path, fallback().string());
                EXPECT_EQ(modeOf(fallback()), 0700u);
                break;
            case Case::None: {
                EXPECT_FALSE(chosen);
                // Nothing to lock in: this launch runs on its own, and touches nothing.
                InstanceLock lock;
                EXPECT_EQ(lock.claim(folder(), kNames, messageFor("x"), kQuick), shell::InstanceClaim::Independent);
                EXPECT_FALSE(fs::exists(runtime / kNames.lock));
                break;
            }
        }
        // The runtime folder is never changed, whatever its state.
        EXPECT_EQ(modeOf(runtime), runtimeModeBefore);
    }
}

TEST_F(InstanceLockTest, FirstLaunchLocksAndListensAndALaterOneHandsOver) {
    InstanceLock first;
    ASSERT_EQ(first.claim(folder(), kNames, messageFor("first"), kQuick), shell::InstanceClaim::Primary);
    ASSERT_GE(first.listenerFd(), 0);
    struct stat st {};
    ASSERT_EQ(lstat(lockFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(modeOf(runtime / kNames.listenerFolder), 0700u);
    ASSERT_EQ(lstat(socketFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_TRUE(lockIsHeld());

    Answerer answerer(first.listenerFd());
    InstanceLock second;
    // Blocks until the answerer's acknowledgement arrives, so the recorded launch can be read
    // straight afterwards. The bar splits the argument, which is why three arguments are expected
    // below.
    EXPECT_EQ(second.claim(folder(), kNames, messageFor("second|é"), kQuick), shell::InstanceClaim::HandedOver);
    EXPECT_EQ(second.listenerFd(), -1);
    const auto launches = answerer.launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].workingDirectory, "/work");
    EXPECT_EQ(launches[0].arguments, (std::vector<std::string>{"hxqd", "second", "é"}));
    // The hand-over must leave the lock with the first instance.
    EXPECT_TRUE(lockIsHeld());
}

TEST_F(InstanceLockTest, AnEndingInstanceRemovesItsSocketAndFreesTheLock) {
    {
        // The inner scope ends the instance through its destructor, the orderly exit that removes
        // the socket file. A killed process never gets that far.
        InstanceLock first;
        ASSERT_EQ(first.claim(folder(), kNames, messageFor("first"), kQuick), shell::InstanceClaim::Primary);
        ASSERT_TRUE(fs::exists(socketFile()));
    }
    EXPECT_FALSE(fs::exists(socketFile()));
    EXPECT_FALSE(lockIsHeld());
    InstanceLock next;
    EXPECT_EQ(next.claim(folder(), kNames, messageFor("next"), kQuick), shell::InstanceClaim::Primary);
}

TEST_F(InstanceLockTest, SocketFileOfAKilledInstanceIsReplaced) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock killed;
        const bool primary =
            killed.claim(folder(), kNames, messageFor("killed"), kQuick) == shell::InstanceClaim::Primary;
        // Tells the parent whether the claim worked, since a failed expectation in the child would
        // not reach the parent's results.
        const char state = primary && killed.listenerFd() >= 0 ? 'p' : 'x';
        (void)!write(ready[1], &state, 1);
        // Keeps the lock and the listener open until the signal comes. _exit would leave without
        // running the test program's own clean-up a second time.
        pause();
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'p');
    kill(child, SIGKILL);
    // Once the child has been waited for, the kernel has closed its descriptors, so the lock and
    // the listener are certainly gone before the checks below.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    // What a killed instance leaves: its socket file, with nobody listening, and the lock free.
    ASSERT_TRUE(fs::is_socket(fs::symlink_status(socketFile())));
    EXPECT_EQ(connectTo(socketFile()), ECONNREFUSED);
    EXPECT_FALSE(lockIsHeld());

    InstanceLock next;
    ASSERT_EQ(next.claim(folder(), kNames, messageFor("next"), kQuick), shell::InstanceClaim::Primary);
    ASSERT_GE(next.listenerFd(), 0);
    // Being primary is not enough: a later launch must also reach the new listener through the
    // replaced socket file.
    Answerer answerer(next.listenerFd());
    InstanceLock later;
    EXPECT_EQ(later.claim(folder(), kNames, messageFor("later"), kQuick), shell::InstanceClaim::HandedOver);
}

TEST_F(InstanceLockTest, ALiveInstanceThatDoesNotAnswerIsNeverTakenOver) {
    InstanceLock first;
    ASSERT_EQ(first.claim(folder(), kNames, messageFor("first"), kQuick), shell::InstanceClaim::Primary);

    // The first instance never accepts: the later launch waits for its answer, then gives up.
    InstanceLock second;
    EXPECT_EQ(second.claim(folder(), kNames, messageFor("second"), kQuick), shell::InstanceClaim::Independent);
    EXPECT_TRUE(lockIsHeld());

    // The later launch reached the first's listener, and the socket file still leads there.
    int queued = accept4(first.listenerFd(), nullptr, nullptr, SOCK_CLOEXEC);
    // The connection waits in the listener's queue even though the launch that made it has given
    // up. Taking it out here leaves the queue clear for the probe.
    EXPECT_GE(queued, 0);
    close(queued);
    int probe = -1;
    // A new connection through the path must arrive at the first instance's descriptor; had the
    // socket file been replaced, it would arrive elsewhere.
    ASSERT_EQ(connectTo(socketFile(), &probe), 0);
    queued = accept4(first.listenerFd(), nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_GE(queued, 0);
    close(queued);
    close(probe);
    // Once the first instance answers, hand-over works again, so the earlier silence did no
    // lasting harm.
    Answerer answerer(first.listenerFd());
    InstanceLock third;
    EXPECT_EQ(third.claim(folder(), kNames, messageFor("third"), kQuick), shell::InstanceClaim::HandedOver);
}

TEST_F(InstanceLockTest, AHeldLockWithoutAListenerIsWaitedOnOnlyBriefly) {
    // Holds the lock but makes no listener, like an instance that is still starting.
    const int held = holdLock();
    InstanceLock launch;
    EXPECT_EQ(launch.claim(folder(), kNames, messageFor("x"), kQuick), shell::InstanceClaim::Independent);
    // Only the lock's holder ever makes the listener.
    EXPECT_FALSE(fs::exists(socketFile()));
    EXPECT_TRUE(lockIsHeld());
    close(held);
}

TEST_F(InstanceLockTest, AListenerThatAppearsWhileTheLaunchWaitsIsHandedOver) {
    const int held = holdLock();
    std::unique_ptr<Answerer> answerer;
    int listener = -1;
    std::thread starting([&] {
        // The delay lets the launch find the lock held and no socket yet, so it has to keep
        // looking. Its waits of seconds, in place of kQuick's, leave ample room for the 100 ms.
        std::this_thread::sleep_for(100ms);
        mkdir((runtime / kNames.listenerFolder).c_str(), 0700);
        listener = listenAt(socketFile(), 16);
        answerer = std::make_unique<Answerer>(listener);
    });
    InstanceLock launch;
    const auto claim = launch.claim(folder(), kNames, messageFor("x"), {2000ms, 5000ms, 10ms});
    // Both answerer and listener are written by the other thread and may be read only after this
    // join.
    starting.join();
    EXPECT_EQ(claim, shell::InstanceClaim::HandedOver);
    // Stops the answering thread before its listening descriptor is closed, so it never polls a
    // closed or reused number.
    answerer.reset();
    close(listener);
    close(held);
}

TEST_F(InstanceLockTest, ALockThatComesFreeWhileTheLaunchWaitsIsTaken) {
    const int held = holdLock();
    std::thread ending([&] {
        std::this_thread::sleep_for(100ms);
        // Closing the only descriptor of that open file releases the lock, as the end of a process
        // would.
        close(held);
    });
    InstanceLock launch;
    const auto claim = launch.claim(folder(), kNames, messageFor("x"), {2000ms, 5000ms, 10ms});
    ending.join();
    EXPECT_EQ(claim, shell::InstanceClaim::Primary);
    EXPECT_GE(launch.listenerFd(), 0);
}

TEST_F(InstanceLockTest, ALaunchTurnedAwayUnansweredTriesAgain) {
    InstanceLock first;
    ASSERT_EQ(first.claim(folder(), kNames, messageFor("first"), kQuick), shell::InstanceClaim::Primary);
    Answerer answerer(first.listenerFd(), 2);
    InstanceLock second;
    EXPECT_EQ(second.claim(folder(), kNames, messageFor("second"), kQuick), shell::InstanceClaim::HandedOver);
    // Two connections turned away plus the one that was served; only the last left a launch
    // behind.
    EXPECT_EQ(answerer.connections(), 3);
    EXPECT_EQ(answerer.launches().size(), 1u);
}

TEST_F(InstanceLockTest, AFullListenerQueueNeverHoldsTheLaunchUp) {
    const int held = holdLock();
    mkdir((runtime / kNames.listenerFolder).c_str(), 0700);
    // A backlog of 0 fills after very few connections, and nothing here ever accepts them.
    const int listener = listenAt(socketFile(), 0);
    ASSERT_GE(listener, 0);
    std::vector<int> queued;
    // Connects until the queue refuses. The 64 only bounds the loop, and the assertion after it
    // confirms that the refusal is EAGAIN, a full queue, and not some other error.
    for (int i = 0; i < 64; ++i) {
        int fd = -1;
        if (connectTo(socketFile(), &fd) != 0) break;
        queued.push_back(fd);
    }
    ASSERT_EQ(connectTo(socketFile()), EAGAIN);

    InstanceLock launch;
    EXPECT_EQ(launch.claim(folder(), kNames, messageFor("x"), kQuick), shell::InstanceClaim::Independent);
    for (const int fd : queued) close(fd);
    close(listener);
    close(held);
}

TEST_F(InstanceLockTest, AListenerOfAnotherUserGetsNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
    // With the lock taken, the launch cannot become primary and has to turn to the listener.
    const int held = holdLock();
    mkdir((runtime / kNames.listenerFolder).c_str(), 0700);
    int ready[2], received[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(received), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Bound as root in the folder, then listening (which fixes its credentials) as nobody.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(socketFile());
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(1);
        // The group is changed first, because giving up root's user id also gives up the right to
        // change groups.
        if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0) _exit(1);
        if (listen(fd, 16) != 0) _exit(1);
        (void)!write(ready[1], "r", 1);
        // Acknowledges whatever it receives, as a running instance would. A launch that sent its
        // message here would therefore report HandedOver, and the second pipe would hold a byte.
        while (true) {
            const int client = accept(fd, nullptr, nullptr);
            char byte = 0;
            if (client >= 0 && recv(client, &byte, 1, 0) == 1) {
                (void)!write(received[1], "m", 1);
                send(client, "\x01", 1, MSG_NOSIGNAL);
            }
            if (client >= 0) close(client);
        }
    }
    char byte = 0;
    // Waits until the child is listening; an earlier claim could fail for want of a listener and
    // prove nothing about its owner.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);

    InstanceLock launch;
    EXPECT_EQ(launch.claim(folder(), kNames, messageFor("x"), kQuick), shell::InstanceClaim::Independent);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The parent still holds the pipe's write end, so a plain read of the empty pipe would wait
    // forever. Non-blocking, it returns -1 at once.
    fcntl(received[0], F_SETFL, O_NONBLOCK);
    EXPECT_EQ(read(received[0], &byte, 1), -1);  // the other user's listener received nothing
    for (const int fd : {ready[0], ready[1], received[0], received[1], held}) close(fd);
}

}  // namespace
