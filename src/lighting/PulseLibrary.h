/*
 * Holds the client library as function pointers that Open fills by name, so the program is built
 * against the library's headers while the library itself is resolved at run time. One list macro
 * names every call the capture uses. It expands once into the members below and once into the
 * lookups in Open, so a call added to the list is both declared and looked up with no other
 * change. Each pointer carries the exact type of the header's declaration. Calls are made through
 * an object that Open returned, in which none of the pointers is null.
 */
#pragma once

#include <pulse/pulseaudio.h>

#include <memory>

// The PulseAudio client library, opened when the capture first needs it
// rather than linked: with its codecs it is a dozen libraries, which the
// program would otherwise load before its window can show. The capture
// thread opens it, beside the window's start.
#define ORVA_PULSE_CALLS(X)                                                                                         \
    X(pa_context_connect)                                                                                           \
    X(pa_context_disconnect)                                                                                        \
    X(pa_context_errno)                                                                                             \
    X(pa_context_get_server_info)                                                                                   \
    X(pa_context_get_state)                                                                                         \
    X(pa_context_new)                                                                                               \
    X(pa_context_set_state_callback)                                                                                \
    X(pa_context_set_subscribe_callback)                                                                            \
    X(pa_context_subscribe)                                                                                         \
    X(pa_context_unref)                                                                                             \
    X(pa_operation_get_state)                                                                                       \
    X(pa_operation_unref)                                                                                           \
    X(pa_sample_spec_valid)                                                                                         \
    X(pa_stream_connect_record)                                                                                     \
    X(pa_stream_disconnect)                                                                                         \
    X(pa_stream_drop)                                                                                               \
    X(pa_stream_get_state)                                                                                          \
    X(pa_stream_new)                                                                                                \
    X(pa_stream_peek)                                                                                               \
    X(pa_stream_readable_size)                                                                                      \
    X(pa_stream_set_read_callback)                                                                                  \
    X(pa_stream_set_state_callback)                                                                                 \
    X(pa_stream_unref)                                                                                              \
    X(pa_strerror)                                                                                                  \
    X(pa_threaded_mainloop_free)                                                                                    \
    X(pa_threaded_mainloop_get_api)                                                                                 \
    X(pa_threaded_mainloop_lock)                                                                                    \
    X(pa_threaded_mainloop_new)                                                                                     \
    X(pa_threaded_mainloop_signal)                                                                                  \
    X(pa_threaded_mainloop_start)                                                                                   \
    X(pa_threaded_mainloop_stop)                                                                                    \
    X(pa_threaded_mainloop_unlock)                                                                                  \
    X(pa_threaded_mainloop_wait)                                                                                    \
    X(pa_usec_to_bytes)

// The calls, each with the declared type of the library function of its
// name. Open gives all of them or none.
struct PulseLibrary {
// decltype(&::name) takes the type from the global declaration in the header, so a pointer cannot
// disagree with the header's signature; each pointer starts null until Open fills it.
#define ORVA_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
    // One member per listed call; Open expands the same list with ORVA_PULSE_FIND, so members and
    // lookups cannot drift apart.
    ORVA_PULSE_CALLS(ORVA_PULSE_MEMBER)
#undef ORVA_PULSE_MEMBER

    // Null (and a trace line) where the library or one of its calls is missing.
    static std::unique_ptr<PulseLibrary> Open();
    // Releases the handle that Open stored, if there is one.
    ~PulseLibrary();
    // Copying is deleted, because two copies would each close the one handle.
    PulseLibrary(const PulseLibrary&) = delete;
    PulseLibrary& operator=(const PulseLibrary&) = delete;

private:
    // Private, so only Open builds one, and every object handed out by Open has had all its calls
    // found.
    PulseLibrary() = default;
    // The dlopen handle, owned by this object and closed by its destructor.
    void* handle_ = nullptr;
};
