// The seam that remains (see job.h): the application-escape state, with a
// record of the calls and injected failures.
#include "job.h"
#include "job_replay.h"
#include "och.h"
#include "draw/gst.h"

#include "trc.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
std::vector<std::string> g_calls;
std::map<std::string, int> g_failIn;

// Records a call and answers whether it must fail.
bool Fails(const char *name)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(name);
    auto found = g_failIn.find(name);
    if (found == g_failIn.end() || found->second <= 0)
        return false;
    if (--found->second == 0) {
        g_failIn.erase(found);
        return true;
    }
    return false;
}

} // namespace

INT job_InitAppEscapeState(Pdev *pdev)
{
    if (Fails("job_InitAppEscapeState"))
        return -1;
    return job_InitAppEscapeSession(pdev);
}

std::vector<std::string> job_SeamCalls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_calls;
}

void job_ClearSeamCalls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
}

void job_FailSeam(const char *name, int count)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (count <= 0)
        g_failIn.erase(name);
    else
        g_failIn[name] = count;
}
