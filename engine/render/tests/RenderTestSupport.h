// Helpers for the render pipeline's tests (engine and render layers): a fresh player and render
// state per test on a small screen, a camera, a pipeline asset over renderer data made by the test,
// test shaders that stamp the pass that ran, readers of the executed-command records, and a check
// that fails the test on any temporary-target misuse the pool reported.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineReset.h"
#include "engine/core/Player.h"
#include "engine/core/tests/EngineTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipelineManager.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTargetPool.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/Shader.h"

namespace engine::test {

class RenderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::ResetForTests();
        Screen::SetResolution(64, 36);
    }
    void TearDown() override {
        // A read of a temporary never requested or already released fails the test.
        for (const auto& r : RenderTargetPool::Instance().reports()) {
            if (r.kind != RenderTargetReport::Kind::Leak || !allowLeaks) ADD_FAILURE() << r.message;
        }
        EngineTest::TearDown();
        engine::ResetForTests();
    }

    // A base camera at (0, 0, -10) looking along +z, clearing to `background`.
    Ref<Camera> MakeCamera(const std::string& name = "Main Camera", Color background = {0, 0, 0.25f, 1}) {
        Ref<GameObject> go = GameObject::Create(name);
        go->transform()->SetPosition({0, 0, -10});
        Ref<Camera> cam = go->AddComponent<Camera>();
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(background);
        return cam;
    }

    // An asset over one renderer data entry (the asset keeps the data alive in the table).
    Ref<RenderPipelineAsset> MakeAsset(const Ref<ScriptableRendererData>& data) {
        Ref<RenderPipelineAsset> asset = Object::Create<RenderPipelineAsset>("TestPipeline");
        asset->m_RendererDataList = {data};
        asset->supportsHDR = true;  // B10G11R11 camera targets: stamps above 1 survive
        GraphicsSettings::SetRenderPipelineAsset(asset);
        return asset;
    }

    // A quad of `size` at `position` on `layer` drawn with a material of `shader`.
    Ref<GameObject> MakeQuad(const std::string& name, Vector3 position, float size, const Ref<Material>& material,
                             int layer = 0) {
        Ref<GameObject> go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->SetLayer(layer);
        go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateQuad(size, size));
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        return go;
    }

    Ref<Material> ColorMaterial(const std::string& name, Color c, bool transparent = false) {
        BuiltinShaders::Get(transparent ? "Unlit/Transparent" : "Unlit/Color");
        Ref<Material> m = Object::Create<Material>(name, transparent ? "Unlit/Transparent" : "Unlit/Color");
        m->SetColor("_Color", c);
        return m;
    }

    // Every executed command of the last frame from command lists of that name ("" for all).
    static std::vector<RenderCommand> Commands(const ScriptableRenderContext& ctx, const std::string& buffer = {}) {
        std::vector<RenderCommand> out;
        for (const auto& r : ctx.records())
            if (r.type == ContextRecord::Type::Command && (buffer.empty() || r.buffer == buffer)) out.push_back(r.command);
        return out;
    }
    // "Kind name" per command, blits and temporaries with their targets: a readable list to compare.
    static std::vector<std::string> Describe(const std::vector<RenderCommand>& cmds) {
        std::vector<std::string> out;
        for (const auto& c : cmds) {
            std::string line = KindName(c.kind);
            switch (c.kind) {
                case CommandKind::GetTemporaryRT:
                    line += " " + PropertyName(c.nameId) + " " + std::to_string(c.descriptor.width) + "x" +
                            std::to_string(c.descriptor.height);
                    break;
                case CommandKind::ReleaseTemporaryRT:
                case CommandKind::SetGlobalFloat:
                case CommandKind::SetGlobalVector:
                case CommandKind::SetGlobalMatrix:
                    line += " " + PropertyName(c.nameId);
                    break;
                case CommandKind::SetGlobalTexture:
                    line += " " + PropertyName(c.nameId) + "=" + c.source.ToString();
                    break;
                case CommandKind::Blit:
                    line += " " + c.source.ToString() + "->" + c.target.ToString() +
                            (c.material ? " pass " + std::to_string(c.pass) : std::string(" copy"));
                    break;
                default:
                    break;
            }
            out.push_back(line);
        }
        return out;
    }
    static std::vector<const DrawRenderersRecord*> Draws(const ScriptableRenderContext& ctx) {
        std::vector<const DrawRenderersRecord*> out;
        for (const auto& r : ctx.records())
            if (r.type == ContextRecord::Type::DrawRenderers) out.push_back(&r.draw);
        return out;
    }

    bool allowLeaks = false;
};

// A shader whose every pass adds (pass + 1) / 64 to red and 1 / 64 to green of what "_MainTex" holds
// (a blit's source): after a chain, red x 64 tells which passes ran and green x 64 how many blits
// (small steps, so an 8-bit back buffer still tells them apart).
inline Ref<Shader> MakeStampShader(const std::string& name, int passes) {
    Ref<Shader> s = Shader::Create(name);
    static const int mainTex = PropertyToID("_MainTex");
    for (int p = 0; p < passes; ++p) {
        ShaderPass pass;
        pass.name = "Stamp" + std::to_string(p);
        pass.fragment = [](const FragmentInput& in) {
            Color c = in.context->Sample(mainTex, in.uv);
            return Color{c.r + float(in.pass + 1) / 64.0f, c.g + 1.0f / 64.0f, c.b, 1};
        };
        s->AddPass(std::move(pass));
    }
    return s;
}

}  // namespace engine::test
