/*
 * Groups vertex indices by exact position, then writes each group's mean normal back to the
 * members' own slots, so the output keeps the order of the input.
 */
#include "components/SmoothNormal.h"

#include <map>
#include <tuple>

namespace angler {

std::vector<engine::Vector3> SmoothNormal::MeshNormalAverage(const std::vector<engine::Vector3>& vertices,
                                                             const std::vector<engine::Vector3>& normals) {
    // Group by exact position; the key compares the three floats as they are.
    std::map<std::tuple<float, float, float>, std::vector<size_t>> groups;
    for (size_t i = 0; i < vertices.size(); ++i)
        groups[{vertices[i].x, vertices[i].y, vertices[i].z}].push_back(i);
    std::vector<engine::Vector3> out(vertices.size());
    for (const auto& [key, members] : groups) {
        // Summing in double keeps float rounding out of the total until the final conversion.
        double x = 0, y = 0, z = 0;
        for (size_t i : members) {
            // A member without a normal still counts in the divisor: (0, 2, 0) shared by two
            // vertices, one lacking a normal, gives (0, 1, 0).
            if (i < normals.size()) {
                x += normals[i].x;
                y += normals[i].y;
                z += normals[i].z;
            }
        }
        double n = double(members.size());
        engine::Vector3 mean{float(x / n), float(y / n), float(z / n)};
        for (size_t i : members) out[i] = mean;
    }
    return out;
}

}  // namespace angler
