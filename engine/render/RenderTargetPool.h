// RenderTargetPool: the pipeline's temporary render targets, keyed by shader-property id. Get makes
// (or reuses from released images of the same description) the image for an id; a Get of an id
// that is still held reuses its image when the description matches and remakes it otherwise, so a
// pass that requests a target every frame without releasing it never grows the pool. Release hands
// the image back. Read resolves an id for a command that reads or writes it: an id never requested,
// or already released, is reported (and reads as nothing). At the end of each camera the targets
// that camera requested and did not release are reported as its leaks (once per camera and id).
// Reports go to the engine's error log and stay in reports() for tests to read until cleared.
// Main thread only. Does not: free memory between frames beyond a small cap of spare images, track
// global textures (the render context does).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/RenderImage.h"

namespace engine {

struct RenderTargetReport {
    enum class Kind { NeverRequested, AlreadyReleased, ReleaseNotHeld, Leak };
    Kind kind = Kind::NeverRequested;
    int nameId = 0;
    std::string camera;   // the camera being rendered ("" outside a camera)
    std::string message;  // the whole logged line
};

class RenderTargetPool {
public:
    static RenderTargetPool& Instance();

    // allocate false: bookkeeping only (a dry run); such images are never handed out again.
    RenderImage* Get(int nameId, const RenderTextureDescriptor& desc, FilterMode filter, bool allocate = true);
    void Release(int nameId);
    // The held image of an id, or null (reported as never requested or already released).
    RenderImage* Read(int nameId);
    // The held image, or null, without a report (probing).
    RenderImage* Find(int nameId) const;
    bool IsHeld(int nameId) const { return held_.count(nameId) != 0; }
    int heldCount() const { return static_cast<int>(held_.size()); }
    int createdCount() const { return created_; }  // images made since the last reset

    // Stack brackets for the leak report (named after the base camera), and the camera drawing now.
    void BeginCamera(const std::string& baseCamera);
    void EndCamera();
    void SetDrawingCamera(const std::string& camera) { camera_ = camera; }

    const std::vector<RenderTargetReport>& reports() const { return reports_; }
    void ClearReports() { reports_.clear(); }
    void Reset();  // tests: everything dropped

private:
    void Report(RenderTargetReport::Kind kind, int nameId, std::string message);
    struct Held {
        std::unique_ptr<RenderImage> image;
        FilterMode filter = FilterMode::Point;
    };
    std::unordered_map<int, Held> held_;
    std::unordered_set<int> released_;  // released and not requested again
    std::vector<std::unique_ptr<RenderImage>> spare_;
    std::vector<int> cameraRequests_;
    std::string camera_;
    std::string stack_;
    bool inCamera_ = false;
    int created_ = 0;
    std::vector<RenderTargetReport> reports_;
    std::unordered_set<std::string> leaksNamed_;
};

}  // namespace engine
