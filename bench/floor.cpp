// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The a authors
//
// The least a program built like a can cost: the same compiler, flags and
// hardening, and a main that does nothing. bench/startup measures a against it.
int main()
{
    return 0;
}
