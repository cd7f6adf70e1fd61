#pragma once

// The bounds the reader process puts on itself: it decodes files that other programs chose, so
// whatever a file makes it do must end within a bound of memory and processor time, and it must
// never outlive korvane.
namespace korvane::imagereader {

// At start, before Qt: the address-space and processor-time limits, no core file, no new
// privileges, death with the parent, and no descriptor but standard input, output and error.
// False (errno says why) when one could not be set: the reader then does not run.
bool limitProcess();
// Before each request: at most requestCpuSeconds more of processor time, past which the kernel
// ends the process (SIGXCPU).
bool boundNextRequest();
// Whether the process has used so much of its processor time that it is to end after its next
// answer, before the hard limit could end it in the middle of a later request.
bool nearlySpent();

} // namespace korvane::imagereader
