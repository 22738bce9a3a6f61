// placeholder until the platform units arrive
