// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// Writes a's bytes, A_OUTPUT, as a does, but in two writes: what the
// black-box suite's one-write cases exist to catch.
#include <unistd.h>

#include <string_view>

int main()
{
    constexpr std::string_view output = A_OUTPUT;
    constexpr std::size_t first = output.size() / 2;
    const auto written = [](std::string_view part) {
        return ::write(STDOUT_FILENO, part.data(), part.size()) == static_cast<ssize_t>(part.size());
    };
    return written(output.substr(0, first)) && written(output.substr(first)) ? 0 : 1;
}
