// placeholder: replaced by the Paho-backed implementation
