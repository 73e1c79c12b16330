// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/StreamNaming.h"

#include <cstring>
#include <gst/gst.h>

namespace vellori {

namespace {

// Puts a fixed set of stream properties on audio sinks as GStreamer adds them to bins. The
// constructor builds the property structure and installs an emission hook on the element-added
// signal, so additions to bins across the process reach name(), which ignores those from other
// threads. A sink gets the structure at once; a bin that picks its sink later gets its own
// handler, which names what is added to it afterwards.
bool takesStreamProperties(GstElement* element)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), "stream-properties") != nullptr;
}

// The automatic audio sink picks its device's sink only when the stream starts.
bool picksAudioSinkLater(GstElement* element)
{
    if (!GST_IS_BIN(element))
        return false;
    const gchar* kind = gst_element_class_get_metadata(GST_ELEMENT_GET_CLASS(element), GST_ELEMENT_METADATA_KLASS);
    return kind && std::strstr(kind, "Sink") && std::strstr(kind, "Audio");
}

void nameSink(GstElement* sink, const GstStructure* properties)
{
    if (takesStreamProperties(sink))
        g_object_set(sink, "stream-properties", properties, nullptr);
}

gboolean elementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer naming)
{
    // The signal's values are the bin that emitted it, then the element added to it.
    if (count >= 2)
        static_cast<const StreamNaming*>(naming)->name(g_value_get_object(&values[1]));
    return TRUE;  // stay for the next element
}

} // namespace

StreamNaming::StreamNaming(const char* role)
{
    // Another media backend, or GStreamer not started: nothing of ours to name.
    if (!gst_is_initialized())
        return;
    properties_ = gst_structure_new("stream-properties",
                                    "application.name", G_TYPE_STRING, "Vellori",
                                    "application.id", G_TYPE_STRING, "vellori",
                                    "application.icon_name", G_TYPE_STRING, "vellori",
                                    "media.role", G_TYPE_STRING, role, nullptr);
    // Set before the hook goes in, because name() compares against it from the first element on.
    thread_ = g_thread_self();
    signal_ = g_signal_lookup("element-added", GST_TYPE_BIN);
    hook_ = g_signal_add_emission_hook(signal_, 0, elementAdded, this, nullptr);
}

StreamNaming::~StreamNaming()
{
    // The hook goes first, since it reads properties_. Without GStreamer both members stay empty
    // and nothing is undone.
    if (hook_)
        g_signal_remove_emission_hook(signal_, hook_);
    if (properties_)
        gst_structure_free(properties_);
}

void StreamNaming::name(void* object) const
{
    // Another thread's pipeline at work at the same moment is not ours.
    if (g_thread_self() != thread_ || !GST_IS_ELEMENT(object))
        return;
    auto* element = GST_ELEMENT(object);
    nameSink(element, properties_);
    if (!picksAudioSinkLater(element))
        return;
    // This handler may outlive the StreamNaming object, so it gets its own copy of the structure,
    // freed by the closure notify once the handler is gone.
    g_signal_connect_data(
        element, "element-added",
        G_CALLBACK(+[](GstBin*, GstElement* sink, gpointer properties) {
            nameSink(sink, static_cast<const GstStructure*>(properties));
        }),
        gst_structure_copy(properties_),
        [](gpointer properties, GClosure*) { gst_structure_free(static_cast<GstStructure*>(properties)); },
        GConnectFlags(0));
}

} // namespace vellori
