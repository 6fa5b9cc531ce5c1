/*
 * Holds the agent reference and the tags of a pipeline stage and lets the stage publish through
 * that agent, refusing when the agent cannot take the message.
 */
#include "abstractpipelinecomponent.h"

#include "mqttagent.h"

#include <stdexcept>

AbstractPipelineComponent::AbstractPipelineComponent(MqttAgent &agent, std::string next,
                                                     std::string me)
    : _mqtt(agent)
    , _tag(std::move(me))
    , _next(std::move(next))
{
    if (_tag.empty())
        throw std::invalid_argument("AbstractPipelineComponent: tag is empty.");
}

AbstractPipelineComponent::~AbstractPipelineComponent() = default;

bool AbstractPipelineComponent::publish(const mqtt::message &message)
{
    // An empty topic returns true without touching the agent; publish needs a connected agent,
    // asyncPublish only a running one.
    if (message.get_topic().empty())
        return true;
    if (!_mqtt.isConnected())
        return false;
    return _mqtt.publish(message);
}

bool AbstractPipelineComponent::asyncPublish(mqtt::message &&message)
{
    if (message.get_topic().empty())
        return true;
    if (!_mqtt.isRun())
        return false;
    return _mqtt.asyncPublish(std::move(message));
}
