// Skinned model instances: a character's handle on a shared skinned model,
// named in the actor property archive.
#pragma once

class CDeformableModelInstance {
public:
    // Stores the model name and resets the instance (every part on, no model
    // bound yet).
    void setModelName(const char* name);
    // The stored model name ("" before one is set).
    const char* getModelName() const;
};
