#include "measview/Parallel.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// How long a worker waits for the next work before it ends: a history load
// runs several slices in a row, and a process (a forked child, a test) that
// waits for its other threads to end does not wait long.
constexpr auto IdleTime = std::chrono::milliseconds(100);

// One call's work: its slices, each taken once.
struct Job {
    const std::function<void(int)>* run;
    int slices;
    std::uint32_t taken = 1; // bit s: slice s taken (slice 0 is the caller's own)
    int busy = 0;            // slices other threads took and have not ended

    bool open(int s) const { return s < slices && !(taken >> s & 1u); }
    bool allTaken() const { return taken == (std::uint32_t(1) << slices) - 1; }
};

// Worker threads kept between calls: starting threads for every call costs
// more than the work of a small one. Worker w runs slice w of a call, the
// calling thread slice 0: the same records of a history are made by the
// same thread at every load, from the same heap of the allocator, which then
// takes back at each load what the one before left there (slices taken by
// whichever thread came first moved records from heap to heap, and every
// heap grew to hold the most it ever held). Calls made at once (from two
// threads, or from within a slice) share the workers: a worker takes its
// slice of the latest call (the shorter work, as a rule, which a caller is
// waiting for), and a caller whose own slice is done takes any slice no
// worker has taken yet, so each call ends even when every worker is busy
// elsewhere.
class Workers {
public:
    const pid_t owner = ::getpid();

    // Runs run(s) for s in [0, slices), the calling thread among the workers.
    void runSlices(int slices, const std::function<void(int)>& run)
    {
        Job job{&run, slices};
        std::unique_lock<std::mutex> lock(m_);
        if (!job.allTaken())
            jobs_.push_back(&job);
        // Start what is missing; with no thread to be had the caller runs
        // the slices itself.
        for (int w = 1; w < job.slices; ++w) {
            if (running_[std::size_t(w)])
                continue;
            try {
                std::thread(&Workers::work, this, w).detach();
                running_[std::size_t(w)] = true;
            } catch (const std::system_error&) {
                break;
            }
        }
        wake_.notify_all();
        lock.unlock();
        run(0);
        lock.lock();
        for (int s = 1; s < job.slices; ++s) {
            if (!job.open(s))
                continue;
            take(job, s);
            ++job.busy;
            lock.unlock();
            run(s);
            lock.lock();
            --job.busy;
        }
        done_.wait(lock, [&job] { return job.busy == 0; });
    }

private:
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::deque<Job*> jobs_; // calls with slices not yet taken
    std::array<bool, MaxWorkers> running_{};

    // Slice `s` of `job` taken; the job leaves the queue with its last.
    void take(Job& job, int s)
    {
        job.taken |= std::uint32_t(1) << s;
        if (job.allTaken())
            jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
    }

    // The latest call whose slice `w` no one has taken.
    Job* jobFor(int w) const
    {
        for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it)
            if ((*it)->open(w))
                return *it;
        return nullptr;
    }

    void work(int w)
    {
        std::unique_lock<std::mutex> lock(m_);
        while (true) {
            // Asleep until work comes: a worker never spins for it, which
            // would take a processor from the thread that hands it out.
            Job* job = nullptr;
            if (!wake_.wait_for(lock, IdleTime, [&] { return (job = jobFor(w)) != nullptr; })) {
                running_[std::size_t(w)] = false;
                return;
            }
            take(*job, w);
            ++job->busy;
            lock.unlock();
            (*job->run)(w);
            lock.lock();
            if (--job->busy == 0 && job->allTaken())
                done_.notify_all();
        }
    }
};

std::mutex workersLock;
Workers* workers = nullptr;

Workers& TheWorkers()
{
    const std::lock_guard<std::mutex> hold(workersLock);
    // A forked child has none of its parent's threads: it starts its own
    // (the parent's are left, never touched again).
    if (!workers || workers->owner != ::getpid())
        workers = new Workers;
    return *workers;
}

// The processors this process may run on (a container or a start under
// taskset may allow fewer than the machine has).
int Cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

int ParallelSliceCount(int n, int minSlice)
{
    static const int cores = Cores();
    return n <= 0 ? 0 : std::clamp(n / std::max(1, minSlice), 1, std::min(cores, MaxWorkers));
}

void ParallelSlices(int n, int minSlice, const std::function<void(int, int)>& body)
{
    if (n <= 0)
        return;
    const int slices = ParallelSliceCount(n, minSlice);
    if (slices == 1) {
        body(0, n);
        return;
    }
    std::exception_ptr failure;
    std::mutex failureLock;
    const std::function<void(int)> run = [&](int s) {
        const int begin = int(std::int64_t(n) * s / slices);
        const int end = int(std::int64_t(n) * (s + 1) / slices);
        try {
            body(begin, end);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    TheWorkers().runSlices(slices, run);
    if (failure)
        std::rethrow_exception(failure);
}
