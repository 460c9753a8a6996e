#pragma once

// The engine's codecs start a pool of four threads each (two per session: the RemoteFX codec and
// the progressive codec's own RemoteFX context), idle most of the time. This program hands them
// one pool for the whole process instead: the engine asks for its pools by a function of WinPR
// that the program defines itself, so the dynamic linker gives the engine ours.
//
// Threads: any; the engine asks from each session's worker thread.
namespace RdpThreadPool {
// True once the engine took the shared pool: the program's definitions are the ones in effect.
bool Shared();
} // namespace RdpThreadPool
