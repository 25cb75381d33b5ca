// RenderTargetPool: held images by id, spare images by description, misuse and leak reports.
#include "engine/render/RenderTargetPool.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/render/ShaderProperties.h"

namespace engine {

namespace {
// Once this many spares are kept, a further released image is destroyed together with its held_
// entry.
constexpr size_t kMaxSpare = 24;

// For messages: an id with a name reads '_Name' in quotes, and id 7 without one reads "id 7".
std::string NameOf(int id) {
    const std::string& n = PropertyName(id);
    return n.empty() ? "id " + std::to_string(id) : "'" + n + "'";
}
}  // namespace

RenderTargetPool& RenderTargetPool::Instance() {
    static RenderTargetPool pool;
    return pool;
}

// The camera suffix is added before logging, so the stored report holds the same line as the log.
void RenderTargetPool::Report(RenderTargetReport::Kind kind, int nameId, std::string message) {
    if (!camera_.empty()) message += " (camera '" + camera_ + "')";
    Debug::LogError(message);
    reports_.push_back({kind, nameId, camera_, std::move(message)});
}

RenderImage* RenderTargetPool::Get(int nameId, const RenderTextureDescriptor& desc, FilterMode filter, bool allocate) {
    // Each id is listed once per camera however often it is requested, so EndCamera looks at it
    // once.
    if (inCamera_ && std::find(cameraRequests_.begin(), cameraRequests_.end(), nameId) == cameraRequests_.end())
        cameraRequests_.push_back(nameId);
    released_.erase(nameId);
    auto it = held_.find(nameId);
    if (it != held_.end()) {
        // The allocation state must match too: a bookkeeping image from a dry run has to be
        // replaced before real drawing. On a match the caller gets the same pointer as before.
        if (it->second.image->descriptor() == desc && it->second.image->allocated() == allocate) {
            it->second.filter = filter;
            it->second.image->SetFilterMode(filter);
            return it->second.image.get();
        }
        // Moving the image out leaves an empty pointer in the entry. If it was not moved, the
        // erase below destroys it.
        if (spare_.size() < kMaxSpare && it->second.image->allocated()) spare_.push_back(std::move(it->second.image));
        held_.erase(it);
    }
    std::unique_ptr<RenderImage> image;
    // A dry-run image skips the spare search and does not count in created_.
    if (!allocate) image = std::make_unique<RenderImage>(RenderImage::Unallocated(desc));
    for (size_t i = 0; i < spare_.size() && !image; ++i) {
        // Only an identical description is reused. Nothing here clears the image, so a pass should
        // not count on its initial contents.
        if (spare_[i]->descriptor() == desc) {
            image = std::move(spare_[i]);
            spare_.erase(spare_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (!image) {
        image = std::make_unique<RenderImage>(desc);
        ++created_;
    }
    image->SetFilterMode(filter);
    RenderImage* raw = image.get();
    // Moving the unique_ptr leaves the image where it is, so raw stays valid until the id is
    // released or remade, or the pool is reset.
    held_[nameId] = Held{std::move(image), filter};
    return raw;
}

void RenderTargetPool::Release(int nameId) {
    auto it = held_.find(nameId);
    if (it == held_.end()) {
        Report(RenderTargetReport::Kind::ReleaseNotHeld, nameId,
               "RenderTargetPool: release of temporary target " + NameOf(nameId) + " that is not held");
        return;
    }
    if (spare_.size() < kMaxSpare && it->second.image->allocated()) spare_.push_back(std::move(it->second.image));
    held_.erase(it);
    // Lets Read tell "already released" from "never requested"; the next Get of the id removes it
    // again.
    released_.insert(nameId);
    // Taken off the list so EndCamera does not consider it a leak.
    cameraRequests_.erase(std::remove(cameraRequests_.begin(), cameraRequests_.end(), nameId), cameraRequests_.end());
}

RenderImage* RenderTargetPool::Read(int nameId) {
    auto it = held_.find(nameId);
    if (it != held_.end()) return it->second.image.get();
    if (released_.count(nameId)) {
        Report(RenderTargetReport::Kind::AlreadyReleased, nameId,
               "RenderTargetPool: read of temporary target " + NameOf(nameId) + " after its release");
    } else {
        Report(RenderTargetReport::Kind::NeverRequested, nameId,
               "RenderTargetPool: read of temporary target " + NameOf(nameId) + " that was never requested");
    }
    return nullptr;
}

RenderImage* RenderTargetPool::Find(int nameId) const {
    auto it = held_.find(nameId);
    return it == held_.end() ? nullptr : it->second.image.get();
}

void RenderTargetPool::BeginCamera(const std::string& baseCamera) {
    camera_ = baseCamera;
    stack_ = baseCamera;
    inCamera_ = true;
    cameraRequests_.clear();
}

void RenderTargetPool::EndCamera() {
    for (int id : cameraRequests_) {
        // Once per camera and id: a renderer that keeps a target on purpose is named once, not every frame.
        camera_ = stack_;
        // The held test comes first, so an id enters leaksNamed_ only when it really leaks. The
        // line break separates camera name and id in the key.
        if (held_.count(id) && leaksNamed_.insert(stack_ + "\n" + std::to_string(id)).second)
            Report(RenderTargetReport::Kind::Leak, id,
                   "RenderTargetPool: temporary target " + NameOf(id) + " requested and not released");
    }
    cameraRequests_.clear();
    camera_.clear();
    stack_.clear();
    inCamera_ = false;
}

// Destroys held and spare images alike, so pointers from earlier Get calls are dead afterwards.
void RenderTargetPool::Reset() {
    held_.clear();
    released_.clear();
    spare_.clear();
    cameraRequests_.clear();
    camera_.clear();
    stack_.clear();
    inCamera_ = false;
    created_ = 0;
    reports_.clear();
    leaksNamed_.clear();
}

}  // namespace engine
