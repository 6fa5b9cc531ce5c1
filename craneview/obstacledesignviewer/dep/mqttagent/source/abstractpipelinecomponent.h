#ifndef MQTTAGENT_ABSTRACTPIPELINECOMPONENT_H
#define MQTTAGENT_ABSTRACTPIPELINECOMPONENT_H

#include <mqtt/message.h>

#include <string>

class MqttAgent;

// A stage of a message pipeline over one agent: it knows its own tag and the tag of the next
// stage, and publishes through the agent.
class AbstractPipelineComponent
{
public:
    // Throws std::invalid_argument when `me` is empty.
    AbstractPipelineComponent(MqttAgent &agent, std::string next, std::string me);
    AbstractPipelineComponent(const AbstractPipelineComponent &) = delete;
    AbstractPipelineComponent &operator=(const AbstractPipelineComponent &) = delete;
    virtual ~AbstractPipelineComponent();

    virtual bool start() = 0;
    virtual void stop() = 0;

    // Waits for the broker; a message without a topic is accepted and dropped.
    bool publish(const mqtt::message &message);
    // Through the agent's publish loop; a message without a topic is accepted and dropped.
    bool asyncPublish(mqtt::message &&message);

    bool hasNextComponent() const { return !_next.empty(); }
    const std::string &tag() const { return _tag; }
    const std::string &next() const { return _next; }
    MqttAgent &mqtt() const { return _mqtt; }

protected:
    MqttAgent &_mqtt;
    std::string _tag;
    std::string _next;
};

#endif // MQTTAGENT_ABSTRACTPIPELINECOMPONENT_H
