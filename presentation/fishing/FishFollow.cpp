// FishFollow: following, linking and the play-area test.
#include "presentation/fishing/FishFollow.h"

namespace angler {

// The area is centred on the origin: a worldMax of (20, 10) gives x from -10 to 10 and y from -5
// to 5. A worldMax of about zero leaves `rect` as it is. A later change of worldMax has no effect
// on it.
void FishFollow::Start() {
    if (worldMax.x * worldMax.x + worldMax.y * worldMax.y < 1e-10f) return;
    rect = {-worldMax.x / 2, -worldMax.y / 2, worldMax.x, worldMax.y};
}

// Following comes first, because Link measures from this object's position and must see where it
// stands in this frame.
void FishFollow::Update() {
    if (follow) {
        if (engine::Transform* t = target.get()) Follow(*this, t->position());
    }
    if (link) {
        if (engine::Transform* t2 = target2.get()) {
            linkPos = t2->position();
            Link(*this, linkPos);
        } else {
            // The second target is gone or was never set: the link holds on to the last point
            // known.
            Link(*this, linkPos);
        }
    }
}

void FishFollow::Follow(FishFollow& f, engine::Vector3 position) {
    if (f.lockZ) position.z = f.z;
    engine::Transform* self = f.transform().get();
    if (!self) return;
    self->SetPosition(position);
    if (f.OnTargetOutScreen && !f.rect.Contains(position)) {
        // The flags change before the event is raised, so a handler that calls SetTarget to follow
        // something new is not undone afterwards.
        f.follow = false;
        if (!f.target2.get()) f.link = false;
        // Called through a copy, since the handler may replace or empty the field while it runs.
        OnOutScreenEvent raise = f.OnTargetOutScreen;
        raise(engine::Ref<FishFollow>(&f), position);
    }
}

void FishFollow::Link(FishFollow& f, engine::Vector3 position) {
    // Stored before z is locked, so `linkPos` keeps the point's own z.
    f.linkPos = position;
    if (f.lockZ) position.z = f.z;
    engine::Transform* self = f.transform().get();
    if (!self) return;
    const engine::Vector3 from = self->position();
    const engine::Vector3 to = position - from;
    // Nowhere to look when the point is where the object is: keep the last turn.
    if (to.sqrMagnitude() > 1e-12f) self->SetRotation(engine::Quaternion::LookRotation(to, f.worldUp));
    const float d = to.magnitude();
    const engine::Vector3 s = self->localScale();
    // Each axis becomes distance times its factor, and a factor of 0 leaves that axis alone. At
    // distance 4, a length of (0, 0, 0.5) sets z to 2 and keeps x and y.
    self->SetLocalScale({f.length.x != 0 ? d * f.length.x : s.x, f.length.y != 0 ? d * f.length.y : s.y,
                         f.length.z != 0 ? d * f.length.z : s.z});
    if (f.OnTarget2OutScreen && !f.rect.Contains(position)) {
        // Once the linked point is outside, the link lasts only if the object is still following.
        f.link = f.follow;
        OnOutScreenEvent raise = f.OnTarget2OutScreen;
        raise(engine::Ref<FishFollow>(&f), position);
    }
}

void FishFollow::SetTarget(engine::Vector3 position) {
    follow = false;
    if (lockZ) position.z = z;
    if (engine::Transform* self = transform().get()) self->SetPosition(position);
}

// Update runs at once, so the object does not stay a frame at its old place. A dead reference
// switches following off.
void FishFollow::SetTarget(const engine::Ref<engine::Transform>& t) {
    follow = t.alive();
    target = t;
    Update();
}

// Links once right away, whatever the flags say; later frames repeat it only if the object was
// following.
void FishFollow::SetTarget2(engine::Vector3 position) {
    linkPos = position;
    link = follow;
    Link(*this, position);
}

// Without a live transform the link takes over the state of `follow`, and Update then aims at the
// last `linkPos`.
void FishFollow::SetTarget2(const engine::Ref<engine::Transform>& t) {
    link = t.alive() ? true : follow;
    target2 = t;
    Update();
}

// Only the targets and flags are cleared. The events, the area, the scale factors and the object's
// present transform stay for the next use.
void FishFollow::Recover() {
    target = {};
    target2 = {};
    follow = false;
    link = false;
}

}  // namespace angler
