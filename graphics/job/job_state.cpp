// The overlay passes of the job state: the stamp and annotation passes that
// the overlay escapes switch and that drawing asks about. Touches only the
// job state and reads the job options. Also the two small helpers every job
// source shares: a setting read as a number, and two page transforms composed.
#include "job.h"

namespace {

// The job options ask for a stamp, once per sheet or on every page.
bool HasStamp(const Pdev *pdev)
{
    return pdev->jobOptions.stampPerSheet || pdev->jobOptions.stampPerPage;
}

}  // namespace

INT job_SetOverlayPass(Pdev *pdev, INT stamp, INT annotation)
{
    const DWORD needed = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;
    if (!pdev || (pdev->jobState.state & needed) != needed)
        return -1;
    JobState &js = pdev->jobState;
    if (stamp == 1) {
        if (!js.stampPass) {
            js.stampPass = 1;
            if (!HasStamp(pdev))
                return -1;
        }
    } else if (stamp == 0) {
        js.stampPass = 0;
    }
    js.annotationPass = annotation != 0 ? 1 : 0;
    return 0;
}

INT job_IsStampPass(const Pdev *pdev)
{
    return pdev && pdev->jobState.stampPass && HasStamp(pdev) ? 1 : 0;
}

INT job_IsUnclippedPass(const Pdev *pdev)
{
    if (!pdev)
        return 0;
    if (!pdev->jobState.stampPass)
        return pdev->jobState.annotationPass ? 1 : 0;
    if (!HasStamp(pdev))
        return 0;
    return pdev->jobState.annotationPass || pdev->jobOptions.stampPerSheet ? 1 : 0;
}

INT job_UsesStampPattern(const Pdev *pdev)
{
    return job_IsStampPass(pdev) ? pdev->jobOptions.stampPattern : 0;
}

INT job_ReadIntItem(DocumentSettings *doc, DeviceSettings *dev, WORD item)
{
    return itm_ReadIntItem(item, doc, dev);
}

INT job_RecordItem(Pdev *pdev, WORD item)
{
    return job_ReadIntItem(&pdev->settings, pdev->deviceSettings, item);
}

PageTransform job_ThenTransform(const PageTransform &a, const PageTransform &b)
{
    PageTransform r;
    r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
    r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
    r.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
    r.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
    return r;
}
