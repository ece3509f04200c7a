/*
 * Copies a list of file pairs on a worker thread and turns running byte counts into progress
 * steps. CopyFiles starts CopyFilesWorker, which announces the start and the total size, copies
 * the pairs in order through the current PlatformCopy, stores the outcome and then announces the
 * final status. Caller and worker share the outcome flag through a shared_ptr, so it lives until
 * the later of them is done.
 */
#include "Core/Interfaces/CopyFiles.h"

#include <atomic>
#include <memory>
#include <numeric>
#include <thread>

#include "Core/Interfaces/detail/PlatformCopy.h"
#include "Core/Interfaces/detail/Seam.h"

namespace Zelvan {
namespace Core {

namespace {

using FilePairs = std::vector<std::pair<ioPath, ioPath>>;

class SystemCopy final : public detail::PlatformCopy {
 public:
  int Copy(const std::string& from, const std::string& to, platform::CopyProgressRoutine routine,
           void* context) override {
    return platform::CopyFileWithProgress(from, to, routine, context);
  }
};

detail::PlatformCopy& SystemPlatformCopy() {
  static SystemCopy copy;
  return copy;
}

detail::SeamSlot<detail::PlatformCopy, SystemPlatformCopy> s_platformCopy;

// What the progress routine of one file's copy needs; the worker's reference keeps the
// controller alive.
struct CopyProgressContext {
  IProgressController* controller;
  long long lastTransferred;
};

int CopyProgressRoutine(unsigned long long /*totalSize*/, unsigned long long transferred,
                        void* data) {
  auto* context = static_cast<CopyProgressContext*>(data);
  const auto total = static_cast<long long>(transferred);
  // The platform gives a running total, while the controller gets the difference: reports of 100
  // and then 250 add 100 and then 150.
  context->controller->AddProgress(total - context->lastTransferred);
  context->lastTransferred = total;
  // Cancellation is polled here, so a request takes effect at a progress report.
  return context->controller->IsCancelled() ? platform::kCopyCancel : platform::kCopyContinue;
}

// A source that cannot be opened adds nothing; its copy is still attempted.
unsigned long long AddSourceFileSize(unsigned long long sum,
                                     const std::pair<ioPath, ioPath>& pair) {
  unsigned long long size = 0;
  return platform::MeasureFileSize(pair.first.utf8string(), &size) ? sum + size : sum;
}

unsigned long long SumSourceFileSizes(const FilePairs& pairs) {
  return std::accumulate(pairs.begin(), pairs.end(), 0ULL, AddSourceFileSize);
}

void CopyFilesWorker(FilePairs pairs, boost::intrusive_ptr<IProgressController> controller,
                     std::shared_ptr<std::atomic<bool>> result) {
  int status = ProgressStatus::Finished;
  controller->SetStatus(ProgressStatus::Started);
  controller->SetTotal(SumSourceFileSizes(pairs));
  // Looked up once per list, so a replacement made during the run does not affect the remaining
  // pairs.
  detail::PlatformCopy& copy = detail::CurrentPlatformCopy();
  for (const auto& pair : pairs) {
    CopyProgressContext context{controller.get(), 0};
    const int error = copy.Copy(pair.first.utf8string(), pair.second.utf8string(),
                                CopyProgressRoutine, &context);
    if (error == 0) continue;
    if (error == platform::kCopyAborted) {
      // Cancelling ends the whole list, yet an earlier failure still decides the final status.
      if (status != ProgressStatus::Failed) status = ProgressStatus::Cancelled;
      break;
    }
    // One failed pair does not stop the ones after it.
    status = ProgressStatus::Failed;
  }
  result->store(status == ProgressStatus::Finished);
  controller->SetStatus(status);
  pairs.clear();
  // Frees the do-nothing controller here, on the worker thread, as nobody else holds it.
  controller.reset();
  result.reset();
}

}  // namespace

namespace detail {

PlatformCopy::~PlatformCopy() = default;

PlatformCopy& CurrentPlatformCopy() {
  return s_platformCopy.Current();
}

PlatformCopy* ReplacePlatformCopy(PlatformCopy* replacement) {
  return s_platformCopy.Replace(replacement);
}

}  // namespace detail

bool CopyFiles(const FilePairs& pairs, const boost::intrusive_ptr<IProgressController>& controller,
               bool wait) {
  // Starts as true, so a call that does not wait answers true until the worker stores a different
  // outcome.
  auto result = std::make_shared<std::atomic<bool>>(true);
  boost::intrusive_ptr<IProgressController> used =
      controller ? controller : ProgressControllerStub::Create();
  // The thread gets its own copy of the pairs, because a detached worker can outlive the caller's
  // list.
  std::thread worker(CopyFilesWorker, pairs, std::move(used), result);
  if (wait) {
    worker.join();
  } else {
    worker.detach();
  }
  return result->load();
}

}  // namespace Core
}  // namespace Zelvan
