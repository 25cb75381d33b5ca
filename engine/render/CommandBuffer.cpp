// CommandBuffer recording and the pool of lists.
#include "engine/render/CommandBuffer.h"

#include <algorithm>

#include "engine/core/Debug.h"

namespace engine {

// Turns recording calls into RenderCommand records appended to a list, and keeps a pool that lends
// such lists out. The recording methods reach Add directly or through another overload; Add
// appends a record with default fields and returns it, and the caller fills in what its kind
// needs. Pool users call Get, record, pass the list to a render context and then call Release, in
// that order, because Release wipes the records. The pool's state is one function-local static
// shared by all callers, with no locking.
const char* KindName(CommandKind kind) {
    switch (kind) {
        case CommandKind::GetTemporaryRT: return "GetTemporaryRT";
        case CommandKind::ReleaseTemporaryRT: return "ReleaseTemporaryRT";
        case CommandKind::SetRenderTarget: return "SetRenderTarget";
        case CommandKind::ClearRenderTarget: return "ClearRenderTarget";
        case CommandKind::Blit: return "Blit";
        case CommandKind::SetGlobalFloat: return "SetGlobalFloat";
        case CommandKind::SetGlobalVector: return "SetGlobalVector";
        case CommandKind::SetGlobalVectorArray: return "SetGlobalVectorArray";
        case CommandKind::SetGlobalMatrix: return "SetGlobalMatrix";
        case CommandKind::SetGlobalTexture: return "SetGlobalTexture";
        case CommandKind::EnableShaderKeyword: return "EnableShaderKeyword";
        case CommandKind::DisableShaderKeyword: return "DisableShaderKeyword";
        case CommandKind::DrawMesh: return "DrawMesh";
        case CommandKind::SetViewProjectionMatrices: return "SetViewProjectionMatrices";
        case CommandKind::SetComputeTextureParam: return "SetComputeTextureParam";
        case CommandKind::SetComputeFloatParam: return "SetComputeFloatParam";
        case CommandKind::SetComputeVectorParam: return "SetComputeVectorParam";
        case CommandKind::SetComputeMatrixParam: return "SetComputeMatrixParam";
        case CommandKind::DispatchCompute: return "DispatchCompute";
        case CommandKind::BeginSample: return "BeginSample";
        case CommandKind::EndSample: return "EndSample";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast. The switch has
    // no default case, so a compiler can warn when a new kind is added without a name.
    return "?";
}

// The returned reference points into commands_ and holds only until the next Add or Clear, since
// growing the vector may move its records. Callers fill it in at once and don't keep it. Fields
// they leave alone keep the defaults from RenderCommand, for example pass -1 and kernel -1.
RenderCommand& CommandBuffer::Add(CommandKind kind) {
    commands_.emplace_back();
    commands_.back().kind = kind;
    return commands_.back();
}

void CommandBuffer::GetTemporaryRT(int nameId, const RenderTextureDescriptor& desc, FilterMode filter) {
    RenderCommand& c = Add(CommandKind::GetTemporaryRT);
    c.nameId = nameId;
    c.descriptor = desc;
    c.filter = filter;
}

// Packs the loose arguments into a descriptor and forwards it, so one call still records one
// command. Descriptor fields not listed here keep their default values.
void CommandBuffer::GetTemporaryRT(int nameId, int width, int height, int depthBits, FilterMode filter,
                                   GraphicsFormat format, bool randomWrite) {
    RenderTextureDescriptor d;
    d.width = width;
    d.height = height;
    d.depthBufferBits = depthBits;
    d.colorFormat = format;
    d.enableRandomWrite = randomWrite;
    GetTemporaryRT(nameId, d, filter);
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) {
    Add(CommandKind::ReleaseTemporaryRT).nameId = nameId;
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color) {
    // The same identifier fills both the colour and the depth slot. Naming the vector type
    // explicitly selects the list overload, which does the recording for all three forms.
    SetRenderTarget(std::vector<RenderTargetIdentifier>{color}, color);
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth) {
    SetRenderTarget(std::vector<RenderTargetIdentifier>{color}, depth);
}

void CommandBuffer::SetRenderTarget(const std::vector<RenderTargetIdentifier>& colors,
                                    const RenderTargetIdentifier& depth) {
    RenderCommand& c = Add(CommandKind::SetRenderTarget);
    c.colors = colors;
    c.depth = depth;
    // Mirrors the first colour target into target, so a reader interested in one target need not
    // look into colors. With an empty list target stays at its default, and the guard also keeps
    // colors[0] from reading past the end.
    if (!colors.empty()) c.target = colors[0];
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color color, float depth) {
    RenderCommand& c = Add(CommandKind::ClearRenderTarget);
    c.clearDepth = clearDepth;
    c.clearColor = clearColor;
    c.color = color;
    c.depthValue = depth;
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest,
                         const Ref<Material>& material, int pass) {
    RenderCommand& c = Add(CommandKind::Blit);
    c.source = source;
    // target is the destination here but the first colour target in a SetRenderTarget record, so
    // it must be read together with kind.
    c.target = dest;
    c.material = material;
    c.pass = pass;
}

void CommandBuffer::SetGlobalFloat(int nameId, float v) {
    RenderCommand& c = Add(CommandKind::SetGlobalFloat);
    c.nameId = nameId;
    c.value = v;
}

void CommandBuffer::SetGlobalVector(int nameId, Vector4 v) {
    RenderCommand& c = Add(CommandKind::SetGlobalVector);
    c.nameId = nameId;
    c.vector = v;
}

void CommandBuffer::SetGlobalVectorArray(int nameId, const std::vector<Vector4>& values) {
    RenderCommand& c = Add(CommandKind::SetGlobalVectorArray);
    c.nameId = nameId;
    // Copies the whole array into the record, so the caller may change or destroy its own vector
    // before the list is executed.
    c.vectors = values;
}

void CommandBuffer::SetGlobalMatrix(int nameId, const Matrix4x4& m) {
    RenderCommand& c = Add(CommandKind::SetGlobalMatrix);
    c.nameId = nameId;
    c.matrix = m;
}

void CommandBuffer::SetGlobalTexture(int nameId, const RenderTargetIdentifier& t) {
    RenderCommand& c = Add(CommandKind::SetGlobalTexture);
    c.nameId = nameId;
    c.source = t;
}

void CommandBuffer::EnableShaderKeyword(const std::string& k) {
    Add(CommandKind::EnableShaderKeyword).text = k;
}

void CommandBuffer::DisableShaderKeyword(const std::string& k) {
    Add(CommandKind::DisableShaderKeyword).text = k;
}

void CommandBuffer::DrawMesh(const Ref<Mesh>& mesh, const Matrix4x4& matrix, const Ref<Material>& material,
                             int pass) {
    RenderCommand& c = Add(CommandKind::DrawMesh);
    c.mesh = mesh;
    c.matrix = matrix;
    c.material = material;
    c.pass = pass;
}

void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
    RenderCommand& c = Add(CommandKind::SetViewProjectionMatrices);
    // The view goes into matrix and the projection into matrix2. Both have the same type, so
    // swapping them would compile without complaint.
    c.matrix = view;
    c.matrix2 = projection;
}

void CommandBuffer::SetComputeTextureParam(const Ref<ComputeShader>& cs, int kernel, int nameId,
                                           const RenderTargetIdentifier& t) {
    RenderCommand& c = Add(CommandKind::SetComputeTextureParam);
    c.compute = cs;
    c.kernel = kernel;
    c.nameId = nameId;
    c.source = t;
}

void CommandBuffer::SetComputeFloatParam(const Ref<ComputeShader>& cs, int nameId, float v) {
    RenderCommand& c = Add(CommandKind::SetComputeFloatParam);
    c.compute = cs;
    c.nameId = nameId;
    c.value = v;
}

void CommandBuffer::SetComputeVectorParam(const Ref<ComputeShader>& cs, int nameId, Vector4 v) {
    RenderCommand& c = Add(CommandKind::SetComputeVectorParam);
    c.compute = cs;
    c.nameId = nameId;
    c.vector = v;
}

void CommandBuffer::SetComputeMatrixParam(const Ref<ComputeShader>& cs, int nameId, const Matrix4x4& m) {
    RenderCommand& c = Add(CommandKind::SetComputeMatrixParam);
    c.compute = cs;
    c.nameId = nameId;
    c.matrix = m;
}

void CommandBuffer::DispatchCompute(const Ref<ComputeShader>& cs, int kernel, int gx, int gy, int gz) {
    RenderCommand& c = Add(CommandKind::DispatchCompute);
    c.compute = cs;
    c.kernel = kernel;
    c.groupsX = gx;
    c.groupsY = gy;
    c.groupsZ = gz;
}

void CommandBuffer::BeginSample(const std::string& name) {
    Add(CommandKind::BeginSample).text = name;
}

// The name is stored without being matched to an earlier BeginSample; pairing and nesting are left
// to the caller.
void CommandBuffer::EndSample(const std::string& name) {
    Add(CommandKind::EndSample).text = name;
}

namespace {
// The unique_ptrs in all own every pooled list and keep its address stable while the vector grows,
// which is what lets free and the callers hold raw pointers. Each entry in free also appears in
// all, and at most once in free.
struct Pool {
    std::vector<std::unique_ptr<CommandBuffer>> all;
    std::vector<CommandBuffer*> free;
    int outstanding = 0;
    int gets = 0;
};
// The static is built on first use, so the pool does not depend on the initialisation order of
// other globals.
Pool& P() {
    static Pool p;
    return p;
}
}  // namespace

// Reuses the most recently released list, or creates one when none is free. Starting from an empty
// pool, two Gets create two lists (gets 2, outstanding 2); a Release brings outstanding to 1, and
// a third Get reuses that list, giving gets 3 with still two lists owned. The pool keeps
// ownership, so callers must not delete the result.
CommandBuffer* CommandBufferPool::Get(const std::string& name) {
    Pool& p = P();
    ++p.gets;
    ++p.outstanding;
    CommandBuffer* cmd = nullptr;
    if (!p.free.empty()) {
        cmd = p.free.back();
        p.free.pop_back();
    } else {
        p.all.push_back(std::make_unique<CommandBuffer>());
        cmd = p.all.back().get();
    }
    // Clears again although Release already did, so commands recorded through a stale pointer
    // after the release do not reach the next user.
    cmd->Clear();
    cmd->SetName(name);
    return cmd;
}

void CommandBufferPool::Release(CommandBuffer* cmd) {
    if (!cmd) return;
    Pool& p = P();
    // Checked before ownership because a free list is also in all and would pass that test.
    // Accepting it twice would put the pointer in free twice, and two later Gets would hand the
    // same list to two users. The early return leaves outstanding unchanged.
    if (std::find(p.free.begin(), p.free.end(), cmd) != p.free.end()) {
        Debug::LogError("CommandBufferPool: command buffer '" + cmd->name() + "' released twice");
        return;
    }
    bool ours = false;
    for (auto& c : p.all) ours = ours || c.get() == cmd;
    if (!ours) {
        Debug::LogError("CommandBufferPool: command buffer '" + cmd->name() + "' is not from the pool");
        return;
    }
    // Destroys the records, so an idle list does not hold on to the Ref members in them. The name
    // survives until the next Get, which is why the message for a double release can still show
    // it.
    cmd->Clear();
    p.free.push_back(cmd);
    --p.outstanding;
}

int CommandBufferPool::OutstandingCount() {
    return P().outstanding;
}

int CommandBufferPool::GetCount() {
    return P().gets;
}

// Puts every list back in free, including those still handed out, so pointers obtained earlier
// must not be used or released after this call. Emptying free first keeps each list in it once.
// The lists themselves stay allocated for reuse.
void CommandBufferPool::ResetForTests() {
    Pool& p = P();
    p.free.clear();
    for (auto& c : p.all) {
        c->Clear();
        p.free.push_back(c.get());
    }
    p.outstanding = 0;
    p.gets = 0;
}

}  // namespace engine
