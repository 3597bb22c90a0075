/*
 * Reads an LV2 bundle through lilv the way a host would, for tests that check what the bundle's
 * files declare. loadLv2Plugin loads one bundle folder into a lilv world and finds a plug-in by
 * URI; readLv2Ports then walks that plug-in's ports and copies each into a plain Lv2Port, with the
 * detail helpers reading its range, property names and scale points. Every lilv node these
 * functions create is freed before they return, so the results hold only copied strings and
 * numbers.
 */
#pragma once

#include <lilv/lilv.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace test
{
// Loads the bundle in `folder` into the world and gives its plug-in of that URI, or null: the plug-in
// is picked by its URI, never as the first one found.
inline const LilvPlugin* loadLv2Plugin (LilvWorld* world, const std::string& folder, const char* uri)
{
    // A bundle URI names a folder, so the path gets a trailing slash before it becomes a file URI.
    auto* bundleUri = lilv_new_file_uri (world, nullptr, (folder + "/").c_str());
    lilv_world_load_bundle (world, bundleUri);
    lilv_node_free (bundleUri);

    auto* pluginUri = lilv_new_uri (world, uri);
    // The list holds the plug-ins of every bundle the world has loaded, so the lookup by URI keeps
    // a plug-in from another bundle from being picked.
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    lilv_node_free (pluginUri);
    return plugin;
}

// A port as the bundle's files declare it; a value the files leave out is not a number.
struct Lv2Port
{
    std::string symbol, name;
    bool audio = false, control = false, input = false;
    float minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f;
    std::vector<std::string> properties; // the local names of its lv2:portProperty values
    std::map<float, std::string> scalePoints;
    std::string designation; // the local name of its lv2:designation
};

namespace detail
{
inline std::string localName (const LilvNode* node)
{
    const std::string uri = lilv_node_as_uri (node);
    return uri.substr (uri.find_last_of ("#/") + 1);
}

inline std::vector<std::string> localNames (const LilvPlugin* plugin, const LilvPort* port,
                                            LilvNode* predicate)
{
    std::vector<std::string> names;
    // The caller frees the predicate; this function frees only the node collection it asked for.
    auto* values = lilv_port_get_value (plugin, port, predicate);
    LILV_FOREACH (nodes, i, values)
    names.push_back (localName (lilv_nodes_get (values, i)));
    lilv_nodes_free (values);
    return names;
}

inline void readRange (const LilvPlugin* plugin, const LilvPort* lilvPort, Lv2Port& port)
{
    LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
    // lilv hands back new nodes, or null for a value the files leave out; each one is freed in the
    // loop below.
    lilv_port_get_range (plugin, lilvPort, &defaultValue, &minimum, &maximum);
    // Each pair ties a node to the field it fills, so the three values share one conversion, one
    // NaN fallback and one free.
    for (auto [node, value] : { std::pair { defaultValue, &port.defaultValue },
                                std::pair { minimum, &port.minimum }, std::pair { maximum, &port.maximum } })
    {
        *value = node != nullptr ? lilv_node_as_float (node) : std::numeric_limits<float>::quiet_NaN();
        lilv_node_free (node);
    }
}

inline void readScalePoints (const LilvPlugin* plugin, const LilvPort* lilvPort, Lv2Port& port)
{
    auto* points = lilv_port_get_scale_points (plugin, lilvPort);
    LILV_FOREACH (scale_points, i, points)
    {
        const auto* point = lilv_scale_points_get (points, i);
        // Keyed by value, so the points come out sorted by value, and a second point with the same
        // value replaces the first one's label.
        port.scalePoints[lilv_node_as_float (lilv_scale_point_get_value (point))] =
            lilv_node_as_string (lilv_scale_point_get_label (point));
    }
    lilv_scale_points_free (points);
}
} // namespace detail

// Every port of the plug-in, in index order.
inline std::vector<Lv2Port> readLv2Ports (LilvWorld* world, const LilvPlugin* plugin)
{
    // These class and predicate nodes are made once for all the ports and freed after the loop.
    auto* audio = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    auto* control = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
    auto* input = lilv_new_uri (world, LILV_URI_INPUT_PORT);
    auto* portProperty = lilv_new_uri (world, LILV_NS_LV2 "portProperty");
    auto* designation = lilv_new_uri (world, LILV_NS_LV2 "designation");

    std::vector<Lv2Port> ports;
    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
    {
        const auto* lilvPort = lilv_plugin_get_port_by_index (plugin, index);
        Lv2Port port;
        // The symbol node belongs to the port and is not freed here, unlike the name node below,
        // which lilv returns new.
        port.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, lilvPort));
        auto* name = lilv_port_get_name (plugin, lilvPort);
        port.name = lilv_node_as_string (name);
        lilv_node_free (name);
        port.audio = lilv_port_is_a (plugin, lilvPort, audio);
        port.control = lilv_port_is_a (plugin, lilvPort, control);
        port.input = lilv_port_is_a (plugin, lilvPort, input);
        detail::readRange (plugin, lilvPort, port);
        port.properties = detail::localNames (plugin, lilvPort, portProperty);
        const auto designations = detail::localNames (plugin, lilvPort, designation);
        // Only the first designation is kept; a port with none gets an empty string.
        port.designation = designations.empty() ? "" : designations.front();
        detail::readScalePoints (plugin, lilvPort, port);
        ports.push_back (port);
    }
    for (auto* node : { audio, control, input, portProperty, designation })
        lilv_node_free (node);
    return ports;
}
} // namespace test
