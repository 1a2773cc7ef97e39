#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The p-th percentile (0..100) of values, nearest rank; 0 when empty. Shared by every bench's table.
inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}
