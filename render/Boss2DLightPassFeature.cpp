// Boss2DLightPassFeature: the cached full-screen triangle.
#include "render/Boss2DLightPassFeature.h"

#include "engine/render/ScriptableRenderContext.h"
#include "render/CustomBloom.h"

namespace angler {

using namespace engine;

// The tag is copied into passName from the member, because name has been moved from by then. The
// settings must not be null, since their event is read here.
Boss2DLightPass::Boss2DLightPass(std::string name, std::shared_ptr<Boss2DLightSettings> s)
    : settings(std::move(s)), m_ProfilerTag(std::move(name)) {
    passName = m_ProfilerTag;
    renderPassEvent = settings->renderPassEvent;
}

// The long edge runs along x + y = 2 and so passes exactly through the corner (1, 1), which is why
// 3 is far enough.
Ref<Mesh> Boss2DLightPass::CreateBigTriangle() {
    Ref<Mesh> m = Object::Create<Mesh>("BigTriangle");
    m->indexFormat = IndexFormat::UInt16;
    m->vertices = {{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}};
    m->SetTriangles({0, 2, 1});
    return m;
}

void Boss2DLightPass::Execute(ScriptableRenderContext& context, RenderingData& /*data*/) {
    // Leaves before a command buffer is taken, so there is none to release.
    if (!settings->validity) return;
    CommandBuffer* cmd = CommandBufferPool::Get(m_ProfilerTag);
    if (!m_BigTriangle) m_BigTriangle = CreateBigTriangle();
    cmd->DrawMesh(m_BigTriangle, Matrix4x4::identity(), settings->material, -1);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void Boss2DLightPassFeature::Create() {
    m_ScriptablePass = std::make_unique<Boss2DLightPass>("Boss2DLight", settings);
    // Replaces the event the constructor copied from the settings, so it has to follow the
    // construction.
    m_ScriptablePass->renderPassEvent = settings->renderPassEvent - 1;
}

void Boss2DLightPassFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& /*data*/) {
    EnqueueCameraBlit(renderer, m_ScriptablePass.get(), settings.get());
}

}  // namespace angler
