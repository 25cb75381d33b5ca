// TaskPool<T>: queued tasks run on a fixed set of agents, one task per agent, stepped once a frame by
// its owner (the download manager). Tasks wait highest priority first, first in first out among
// equals. A step first steps the working agents and collects the ones whose task is done (the task
// goes back to the reference pool, the agent is free again or, when scheduled, leaves), then hands
// waiting tasks to free agents until none is free; an agent that starts in a step is stepped from the
// next one on. Records (TaskInfo) list working tasks in start order, then waiting ones in queue order.
//
// Agent removal names a helper. A free agent of that helper leaves at once (left free, it would take
// the next task and only find out its helper is gone when that task times out); a working one
// leaves when its task is done. Leaving agents are reset, not shut down.
//
// Main thread only; nothing is locked. Errors from an agent's Update, Start or Reset reach the
// caller uncaught. Does not own the helpers or create agents.
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/log/Log.h"
#include "foundation/pool/GameEngineLinkedList.h"
#include "foundation/pool/ReferencePool.h"
#include "foundation/pool/TaskBase.h"

namespace angler {

template <class T>
class TaskPool {
public:
    using Agent = ITaskAgent<T>;
    using AgentPtr = std::shared_ptr<Agent>;
    using TaskPtr = std::shared_ptr<T>;

    bool Paused() const { return m_Paused; }
    void SetPaused(bool value) { m_Paused = value; }
    int TotalAgentCount() const { return FreeAgentCount() + WorkingAgentCount(); }
    int FreeAgentCount() const { return static_cast<int>(m_FreeAgents.size()); }
    int WorkingAgentCount() const { return m_WorkingAgents.Count(); }
    int WaitingTaskCount() const { return m_WaitingTasks.Count(); }
    // Agents scheduled to leave when their task is done.
    int RemovingAgentCount() const { return static_cast<int>(m_RemoveAgents.size()); }

    void Update(float elapseSeconds, float realElapseSeconds) {
        if (m_Paused) return;
        ProcessRunningTasks(elapseSeconds, realElapseSeconds);
        ProcessWaitingTasks();
    }

    void Shutdown() {
        RemoveAllTasks();
        while (!m_FreeAgents.empty()) {
            AgentPtr agent = std::move(m_FreeAgents.back());
            m_FreeAgents.pop_back();
            agent->Shutdown();
        }
    }

    void AddAgent(AgentPtr agent) {
        if (!agent) {
            Log::Info("AddAgent Task agent is invalid.");
            throw std::invalid_argument("Task agent is invalid.");
        }
        agent->Initialize();
        m_FreeAgents.push_back(std::move(agent));
    }

    void RemoveAgent(AgentPtr agent) {
        if (!agent) {
            Log::Info("RemoveAgent Task agent is invalid.");
            return;
        }
        engine::Ref<engine::Component> helper = agent->Helper();
        if (helper) {
            auto free = std::find_if(m_FreeAgents.begin(), m_FreeAgents.end(),
                                     [&](const AgentPtr& a) { return SameHelper(helper, a->Helper()); });
            if (free != m_FreeAgents.end()) {
                m_FreeAgents.erase(free);
                return;
            }
        }
        m_RemoveAgents.push_back(std::move(agent));
    }

    void AddTask(TaskPtr task) {
        if (!task) throw std::invalid_argument("Task is invalid.");
        for (auto* n = m_WaitingTasks.Last(); n != nullptr; n = n->Previous()) {
            if (n->Value()->Priority() >= task->Priority()) {
                m_WaitingTasks.AddAfter(n, std::move(task));
                return;
            }
        }
        m_WaitingTasks.AddFirst(std::move(task));
    }

    bool RemoveTask(int serialId) {
        for (auto* n = m_WaitingTasks.First(); n != nullptr; n = n->Next()) {
            if (n->Value()->SerialId() != serialId) continue;
            TaskPtr task = n->Value();
            m_WaitingTasks.Remove(n);
            ReferencePool::Release(std::move(task));
            return true;
        }
        for (auto* n = m_WorkingAgents.First(); n != nullptr; n = n->Next()) {
            TaskPtr task = n->Value()->Task();
            if (!task || task->SerialId() != serialId) continue;
            FreeWorking(n, std::move(task));
            return true;
        }
        return false;
    }

    int RemoveTasks(const std::string& tag) {
        int count = 0;
        for (auto* n = m_WaitingTasks.First(); n != nullptr;) {
            auto* next = n->Next();
            if (n->Value()->Tag() == tag) {
                TaskPtr task = n->Value();
                m_WaitingTasks.Remove(n);
                ReferencePool::Release(std::move(task));
                ++count;
            }
            n = next;
        }
        for (auto* n = m_WorkingAgents.First(); n != nullptr;) {
            auto* next = n->Next();
            TaskPtr task = n->Value()->Task();
            if (task && task->Tag() == tag) {
                FreeWorking(n, std::move(task));
                ++count;
            }
            n = next;
        }
        return count;
    }

    int RemoveAllTasks() {
        const int count = WaitingTaskCount() + WorkingAgentCount();
        for (TaskPtr& task : m_WaitingTasks) ReferencePool::Release(std::move(task));
        m_WaitingTasks.Clear();
        for (AgentPtr& agent : m_WorkingAgents) {
            TaskPtr task = agent->Task();
            agent->Reset();
            m_FreeAgents.push_back(agent);
            if (task) ReferencePool::Release(std::move(task));
        }
        m_WorkingAgents.Clear();
        return count;
    }

    TaskInfo GetTaskInfo(int serialId) const {
        for (const AgentPtr& agent : m_WorkingAgents) {
            TaskPtr task = agent->Task();
            if (task && task->SerialId() == serialId) return Describe(*task, WorkingStatus(*task));
        }
        for (const TaskPtr& task : m_WaitingTasks)
            if (task->SerialId() == serialId) return Describe(*task, TaskStatus::Todo);
        return {};
    }

    std::vector<TaskInfo> GetTaskInfos(const std::string& tag) const {
        std::vector<TaskInfo> results;
        Collect(&tag, results);
        return results;
    }
    void GetTaskInfos(const std::string& tag, std::vector<TaskInfo>* results) const {
        if (results == nullptr) throw std::invalid_argument("Results is invalid.");
        results->clear();
        Collect(&tag, *results);
    }
    std::vector<TaskInfo> GetAllTaskInfos() const {
        std::vector<TaskInfo> results;
        Collect(nullptr, results);
        return results;
    }
    void GetAllTaskInfos(std::vector<TaskInfo>* results) const {
        if (results == nullptr) throw std::invalid_argument("Results is invalid.");
        results->clear();
        Collect(nullptr, *results);
    }

private:
    static bool SameHelper(const engine::Ref<engine::Component>& a, const engine::Ref<engine::Component>& b) {
        return a && b && a == b;
    }
    static TaskStatus WorkingStatus(const T& task) { return task.Done() ? TaskStatus::Done : TaskStatus::Doing; }
    static TaskInfo Describe(const T& task, TaskStatus status) {
        std::string path, uri;
        if constexpr (requires { task.DownloadPath(); task.DownloadUri(); }) {
            path = task.DownloadPath();
            uri = task.DownloadUri();
        }
        return TaskInfo(std::move(path), std::move(uri), task.SerialId(), task.Tag(), task.Priority(),
                        task.UserData(), status, task.Description());
    }
    void Collect(const std::string* tag, std::vector<TaskInfo>& results) const {
        for (const AgentPtr& agent : m_WorkingAgents) {
            TaskPtr task = agent->Task();
            if (task && (tag == nullptr || task->Tag() == *tag)) results.push_back(Describe(*task, WorkingStatus(*task)));
        }
        for (const TaskPtr& task : m_WaitingTasks)
            if (tag == nullptr || task->Tag() == *tag) results.push_back(Describe(*task, TaskStatus::Todo));
    }

    // Resets a working agent, makes it free and releases its task.
    void FreeWorking(typename GameEngineLinkedList<AgentPtr>::Node* node, TaskPtr task) {
        AgentPtr agent = node->Value();
        agent->Reset();
        m_FreeAgents.push_back(agent);
        m_WorkingAgents.Remove(node);
        if (task) ReferencePool::Release(std::move(task));
    }

    void ProcessRunningTasks(float elapseSeconds, float realElapseSeconds) {
        for (auto* n = m_WorkingAgents.First(); n != nullptr;) {
            auto* next = n->Next();
            AgentPtr agent = n->Value();
            TaskPtr task = agent->Task();
            if (!task || !task->Done()) {
                agent->Update(elapseSeconds, realElapseSeconds);
                n = next;
                continue;
            }
            auto entry = std::find_if(m_RemoveAgents.begin(), m_RemoveAgents.end(), [&](const AgentPtr& r) {
                return SameHelper(r->Helper(), agent->Helper());
            });
            if (entry != m_RemoveAgents.end()) {
                agent->Reset();
                m_WorkingAgents.Remove(n);
                ReferencePool::Release(std::move(task));
                m_RemoveAgents.erase(entry);
            } else {
                FreeWorking(n, std::move(task));
            }
            n = next;
        }
    }

    void ProcessWaitingTasks() {
        for (auto* n = m_WaitingTasks.First(); n != nullptr && !m_FreeAgents.empty();) {
            AgentPtr agent = std::move(m_FreeAgents.back());
            m_FreeAgents.pop_back();
            auto* working = m_WorkingAgents.AddLast(agent);
            auto* next = n->Next();
            TaskPtr task = n->Value();
            StartTaskStatus status = agent->Start(task);
            if (status == StartTaskStatus::Done || status == StartTaskStatus::UnknownError) {
                agent->Reset();
                m_FreeAgents.push_back(agent);
                m_WorkingAgents.Remove(working);
                m_WaitingTasks.Remove(n);
                ReferencePool::Release(std::move(task));
            } else if (status == StartTaskStatus::HasToWait) {
                agent->Reset();
                m_FreeAgents.push_back(agent);
                m_WorkingAgents.Remove(working);
            } else {
                m_WaitingTasks.Remove(n);
            }
            n = next;
        }
    }

    std::vector<AgentPtr> m_FreeAgents;  // a stack: last in, first out
    GameEngineLinkedList<AgentPtr> m_WorkingAgents;
    GameEngineLinkedList<TaskPtr> m_WaitingTasks;
    bool m_Paused = false;
    std::vector<AgentPtr> m_RemoveAgents;
};

}  // namespace angler
