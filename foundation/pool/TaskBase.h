// TaskBase, ITaskAgent<T>, StartTaskStatus, TaskStatus and TaskInfo: what the task pool runs and how
// it describes a task at one moment. Tasks are reference-pool objects (their creator acquires them,
// the pool releases them); an agent works on one task at a time and wraps one helper component,
// by which a removal names it. TaskInfo is a plain value record; the empty record (IsValid false)
// stands for a task that does not exist, and every record built by its constructor is valid.
// Main thread only. Does not schedule anything itself (TaskPool.h does).
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Object.h"
#include "foundation/pool/IReference.h"

namespace angler {

enum class StartTaskStatus : uint8_t {
    Done = 0,          // the task ended at once
    CanResume = 1,     // the agent keeps working on it
    HasToWait = 2,     // the task cannot start yet
    UnknownError = 3,  // the task failed at once
};

enum class TaskStatus : uint8_t {
    Todo = 0,   // waiting
    Doing = 1,  // on an agent, not done
    Done = 2,   // on an agent, done, not yet collected
};

class TaskBase : public IReference {
public:
    static constexpr int DefaultPriority = 0;

    int SerialId() const { return m_SerialId; }
    void SetSerialId(int value) { m_SerialId = value; }
    // A free label for selecting tasks in groups; absent and empty are the same text.
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string value) { m_Tag = std::move(value); }
    int Priority() const { return m_Priority; }  // higher runs first
    void SetPriority(int value) { m_Priority = value; }
    const std::any& UserData() const { return m_UserData; }
    void SetUserData(std::any value) { m_UserData = std::move(value); }
    bool Done() const { return m_Done; }  // set by the agent when the task has ended
    void SetDone(bool value) { m_Done = value; }

    void Initialize(int serialId, std::string tag, int priority, std::any userData) {
        m_SerialId = serialId;
        m_Tag = std::move(tag);
        m_Priority = priority;
        m_UserData = std::move(userData);
        m_Done = false;
    }
    void Clear() override {
        m_SerialId = 0;
        m_Tag.clear();
        m_Priority = 0;
        m_UserData.reset();
        m_Done = false;
    }
    virtual std::string Description() const { return {}; }

private:
    int m_SerialId = 0;
    std::string m_Tag;
    int m_Priority = DefaultPriority;
    std::any m_UserData;
    bool m_Done = false;
};

template <class T>
class ITaskAgent {
public:
    virtual ~ITaskAgent() = default;
    // The task it is working on (none when free).
    virtual std::shared_ptr<T> Task() const = 0;
    virtual void Initialize() = 0;  // once, when added to a pool
    // One step of work: scaled and unscaled frame time in seconds.
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    virtual void Shutdown() = 0;  // once, when the pool shuts down
    virtual StartTaskStatus Start(std::shared_ptr<T> task) = 0;
    virtual void Reset() = 0;  // forget the task, back to free
    // The helper the agent wraps; a removal names the agent by it (none: never matched).
    virtual engine::Ref<engine::Component> Helper() const = 0;
};

class TaskInfo {
public:
    TaskInfo() = default;  // the empty record: no such task
    TaskInfo(std::string downloadPath, std::string downloadUri, int serialId, std::string tag, int priority,
             std::any userData, TaskStatus status, std::string description)
        : m_IsValid(true), m_SerialId(serialId), m_Tag(std::move(tag)), m_Priority(priority),
          m_UserData(std::move(userData)), m_Status(status), m_Description(std::move(description)),
          m_downloadPath(std::move(downloadPath)), m_downloadUri(std::move(downloadUri)) {}

    bool IsValid() const { return m_IsValid; }
    int SerialId() const { return m_SerialId; }
    const std::string& Tag() const { return m_Tag; }
    int Priority() const { return m_Priority; }
    const std::any& UserData() const { return m_UserData; }
    TaskStatus Status() const { return m_Status; }
    const std::string& Description() const { return m_Description; }
    const std::string& DownloadPath() const { return m_downloadPath; }
    const std::string& DownloadUri() const { return m_downloadUri; }

    // Built by the constructor, so a copy is always valid (even of the empty record).
    TaskInfo Copy() const {
        return TaskInfo(m_downloadPath, m_downloadUri, m_SerialId, m_Tag, m_Priority, m_UserData, m_Status,
                        m_Description);
    }

private:
    bool m_IsValid = false;
    int m_SerialId = 0;
    std::string m_Tag;
    int m_Priority = 0;
    std::any m_UserData;
    TaskStatus m_Status = TaskStatus::Todo;
    std::string m_Description;
    std::string m_downloadPath;
    std::string m_downloadUri;
};

}  // namespace angler
